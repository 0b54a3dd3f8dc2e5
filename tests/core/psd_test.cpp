/*
 * Tests the PSD decoder on documents built with the psdwriter helpers, or partly by hand, which
 * are saved to a temporary file and loaded through CPSD::Load. Each test then checks Load's result
 * code, the detached bitmap, and the resources the decoder kept. The bitmap is BGR, three bytes a
 * pixel, bottom-up with padded rows, so pixel() maps a top-down (x, y) to its offset.
 * Parameterized suites cover colour modes with raw and PackBits data, and the numbered result
 * codes for broken input. Single tests cover resolution, the resource walk, PackBits edge cases,
 * short channel data and file handling.
 */
#include "bytefixture.h"
#include "core/psd/mypsd.h"
#include "psdwriter.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using psdwriter::Document;
using psdwriter::plane;

// Compared with the defaulted ==; PrintTo below makes failures print as (r,g,b).
struct Colour {
    int red;
    int green;
    int blue;
    bool operator==(const Colour&) const = default;
};

void PrintTo(const Colour& colour, std::ostream* out) {
    *out << '(' << colour.red << ',' << colour.green << ',' << colour.blue << ')';
}

Colour pixel(const RasterImage& image, int x, int y) {
    // Rows are stored bottom-up, so top-down row y sits at stored row height - 1 - y. Bytes come
    // in B, G, R order and are swapped back on return. For a 3 × 2 image with stride 12, pixel (1,
    // 0) starts at 1 × 12 + 3 = 15.
    const std::size_t at = static_cast<std::size_t>(image.height - 1 - y) * image.stride + 3 * x;
    return {image.bytes[at + 2], image.bytes[at + 1], image.bytes[at]};
}

// Lists colours from the top row down, left to right, the order the expected vectors use.
std::vector<Colour> pixels(const RasterImage& image) {
    std::vector<Colour> all;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            all.push_back(pixel(image, x, y));
        }
    }
    return all;
}

// Keeps the decoder next to its bitmap, so tests can still read the resources it kept after Load.
struct Decoded {
    int result = 0;
    std::unique_ptr<RasterImage> bitmap;
    MyPSD::CPSD decoder;
};

// Writes the bytes to a temporary file, loads it and detaches the bitmap; result holds Load's
// code, and bitmap is null when no image was made. The temporary folder goes away on return, after
// Load has finished with the file.
std::unique_ptr<Decoded> decode(const std::string& bytes) {
    TempFolder folder;
    auto decoded = std::make_unique<Decoded>();
    decoded->result = decoded->decoder.Load(folder.put("image.psd", bytes));
    decoded->bitmap = decoded->decoder.DetachBitmap();
    return decoded;
}

// The 768 bytes are 256 reds, then 256 greens, then 256 blues: index i maps to (i, 255 - i, i /
// 2). So index 255 shows (255, 0, 127) and index 128 shows (128, 127, 64), as the Indexed cases
// expect.
std::string palette() {
    std::string colours(768, '\0');
    for (int i = 0; i < 256; ++i) {
        colours[static_cast<std::size_t>(i)] = static_cast<char>(i);
        colours[static_cast<std::size_t>(256 + i)] = static_cast<char>(255 - i);
        colours[static_cast<std::size_t>(512 + i)] = static_cast<char>(i / 2);
    }
    return colours;
}

constexpr Colour White{255, 255, 255};
constexpr Colour Black{0, 0, 0};
// What a pixel with no ink shows in the CMYK, multichannel and Lab cases, instead of 255.
constexpr Colour Grey253{253, 253, 253};

// Images of 3 × 2 pixels, an odd width so rows are padded.
struct ModeCase {
    const char* name;
    // Colour mode as written in the header; the cases use 1 grayscale, 2 indexed, 3 RGB, 4 CMYK, 7
    // multichannel, 8 duotone and 9 Lab.
    int mode;
    int depth;
    // 0 for raw and 1 for PackBits here; 2 and 3 appear only among the refused results.
    int compression;
    // One sample list per channel, top row first; plane() encodes each list at the case's depth.
    std::vector<std::vector<unsigned>> planes;
    std::vector<Colour> expected;
};

class PsdColourModes : public testing::TestWithParam<ModeCase> {};

// Expects a 24-bit bottom-up bitmap whose stride is 12: three pixels of three bytes make 9, padded
// up to a multiple of four.
TEST_P(PsdColourModes, ShowTheCompositeOnWhite) {
    const ModeCase& c = GetParam();
    Document document;
    document.width = 3;
    document.height = 2;
    document.mode = c.mode;
    document.depth = c.depth;
    document.compression = c.compression;
    document.channels = static_cast<int>(c.planes.size());
    for (const auto& samples : c.planes) {
        document.planes.push_back(plane(samples, c.depth));
    }
    // Indexed images also need resource 1046 to give the colour count, here 256; without it the
    // image stays white, as a later test shows.
    if (c.mode == 2) {
        document.colourData = palette();
        document.resources = psdwriter::resource(1046, bigEndian(256, 2));
    }
    const auto decoded = decode(document.bytes());
    ASSERT_EQ(decoded->result, 0);
    ASSERT_TRUE(decoded->bitmap);
    EXPECT_EQ(decoded->bitmap->width, 3);
    EXPECT_EQ(decoded->bitmap->height, 2);
    EXPECT_EQ(decoded->bitmap->stride, 12u);
    EXPECT_EQ(decoded->bitmap->format, RasterImage::Format::Bgr24BottomUp);
    EXPECT_EQ(pixels(*decoded->bitmap), c.expected);
}

const std::vector<unsigned> Grey8{0, 100, 255, 7, 7, 7};
const std::vector<Colour> Grey8Shown{{0, 0, 0}, {100, 100, 100}, {255, 255, 255},
                                     {7, 7, 7}, {7, 7, 7},       {7, 7, 7}};
// The high bytes are 0, 100, 255, 7, 7, 7, the same as Grey8, while the low bytes all differ;
// matching Grey8Shown therefore proves the low bytes are dropped.
const std::vector<unsigned> Grey16{0x00FF, 0x64AA, 0xFF01, 0x0700, 0x0700, 0x07FF};
const std::vector<unsigned> Red8{255, 10, 0, 1, 1, 1};
const std::vector<unsigned> Green8{0, 20, 0, 2, 2, 2};
const std::vector<unsigned> Blue8{0, 30, 0, 3, 3, 3};
const std::vector<Colour> Rgb8Shown{{255, 0, 0}, {10, 20, 30}, {0, 0, 0},
                                    {1, 2, 3},   {1, 2, 3},    {1, 2, 3}};
// The high bytes of Red16, Green16 and Blue16 are the values of Red8, Green8 and Blue8 (for
// example 0x0A, 0x14, 0x1E give 10, 20, 30), so both depths show Rgb8Shown.
const std::vector<unsigned> Red16{0xFF00, 0x0A11, 0x00FF, 0x0122, 0x0133, 0x0144};
const std::vector<unsigned> Green16{0x00FF, 0x1411, 0x00FF, 0x0222, 0x0233, 0x0244};
const std::vector<unsigned> Blue16{0x0000, 0x1E11, 0x00FF, 0x0322, 0x0333, 0x0344};
// Stored inverted: 255 is no ink.
const std::vector<unsigned> NoInk{255, 0, 255, 0, 255, 255};
// Used as the fourth channel; it differs from NoInk only at the fourth pixel.
const std::vector<unsigned> FullInk{255, 0, 255, 255, 255, 255};
// Traced from the Cmyk cases: the first pixel has every plane at 255 and shows Grey253, the second
// has every plane at 0 and shows black, and the third has only cyan at 0 and shows (0, 253, 253).
const std::vector<Colour> CmykShown{Grey253, Black, {0, 253, 253}, Black, Grey253, Grey253};

// Raw and PackBits variants share their expected colours, so both decoding paths must agree sample
// for sample.
INSTANTIATE_TEST_SUITE_P(
    Decoder, PsdColourModes,
    testing::Values(
        ModeCase{"Grayscale8Raw", 1, 8, 0, {Grey8}, Grey8Shown},
        ModeCase{"Grayscale8PackBits", 1, 8, 1, {Grey8}, Grey8Shown},
        ModeCase{"Duotone8Raw", 8, 8, 0, {Grey8}, Grey8Shown},
        // 16-bit samples show their high byte.
        ModeCase{"Grayscale16Raw", 1, 16, 0, {Grey16}, Grey8Shown},
        ModeCase{"Grayscale16PackBits", 1, 16, 1, {Grey16}, Grey8Shown},
        ModeCase{"Indexed8Raw",
                 2,
                 8,
                 0,
                 {{0, 1, 255, 128, 128, 128}},
                 {{0, 255, 0},
                  {1, 254, 0},
                  {255, 0, 127},
                  {128, 127, 64},
                  {128, 127, 64},
                  {128, 127, 64}}},
        ModeCase{"Indexed8PackBits",
                 2,
                 8,
                 1,
                 {{0, 1, 255, 128, 128, 128}},
                 {{0, 255, 0},
                  {1, 254, 0},
                  {255, 0, 127},
                  {128, 127, 64},
                  {128, 127, 64},
                  {128, 127, 64}}},
        ModeCase{"Rgb8Raw", 3, 8, 0, {Red8, Green8, Blue8}, Rgb8Shown},
        ModeCase{"Rgb8PackBits", 3, 8, 1, {Red8, Green8, Blue8}, Rgb8Shown},
        ModeCase{"Rgb16Raw", 3, 16, 0, {Red16, Green16, Blue16}, Rgb8Shown},
        ModeCase{"Rgb16PackBits", 3, 16, 1, {Red16, Green16, Blue16}, Rgb8Shown},
        // An alpha channel is left out.
        ModeCase{"RgbAlpha8PackBits", 3, 8, 1, {Red8, Green8, Blue8, Grey8}, Rgb8Shown},
        ModeCase{"Cmyk8Raw", 4, 8, 0, {{255, 0, 0, 0, 255, 255}, NoInk, NoInk, FullInk}, CmykShown},
        ModeCase{
            "Cmyk8PackBits", 4, 8, 1, {{255, 0, 0, 0, 255, 255}, NoInk, NoInk, FullInk}, CmykShown},
        // 2^16 rather than 2^8 as the divisor leaves only a rounding trace of ink.
        ModeCase{"Cmyk16Raw",
                 4,
                 16,
                 0,
                 {{0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0xFFFF, 0, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF}},
                 {White, Black, {127, 127, 127}, White, White, White}},
        ModeCase{"Multichannel4PackBits",
                 7,
                 8,
                 1,
                 {{255, 0, 0, 0, 255, 255}, NoInk, NoInk, FullInk},
                 CmykShown},
        // Three channels (RGB converted to multichannel) are cyan, magenta and yellow without
        // black ink.
        ModeCase{"Multichannel3PackBits",
                 7,
                 8,
                 1,
                 {NoInk, NoInk, NoInk},
                 {Grey253, Black, Grey253, Black, Grey253, Grey253}},
        ModeCase{"Multichannel3PackBits16",
                 7,
                 16,
                 1,
                 {{0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0xFFFF, 0, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF}},
                 {White, Black, {255, 255, 127}, White, White, White}},
        ModeCase{"Multichannel3InksPackBits",
                 7,
                 8,
                 1,
                 {{0, 255, 255, 255, 255, 255},
                  {255, 0, 255, 255, 255, 255},
                  {255, 255, 0, 255, 255, 255}},
                 {{0, 253, 253}, {253, 0, 253}, {253, 253, 0}, Grey253, Grey253, Grey253}},
        ModeCase{"Lab8Raw",
                 9,
                 8,
                 0,
                 {{255, 0, 128, 255, 255, 255},
                  {128, 128, 128, 255, 0, 128},
                  {128, 128, 128, 128, 128, 0}},
                 {Grey253, Black, {119, 119, 119}, {255, 86, 255}, {0, 255, 249}, {0, 255, 255}}},
        ModeCase{"Lab8PackBits",
                 9,
                 8,
                 1,
                 {{255, 0, 128, 255, 255, 255},
                  {128, 128, 128, 255, 0, 128},
                  {128, 128, 128, 128, 128, 0}},
                 {Grey253, Black, {119, 119, 119}, {255, 86, 255}, {0, 255, 249}, {0, 255, 255}}},
        ModeCase{"Lab16Raw",
                 9,
                 16,
                 0,
                 {{0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                  {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000},
                  {0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000}},
                 {Grey253, Black, Grey253, Grey253, Grey253, Grey253}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// A 2 × 2 grayscale image stored raw.
Document grey() {
    // The other fields keep Document's defaults; the Plain result case shows that this document
    // loads with 0 and gives a bitmap.
    Document document;
    document.channels = 1;
    document.mode = 1;
    document.width = 2;
    document.height = 2;
    document.planes = {plane({1, 2, 3, 4})};
    return document;
}

// Applies one edit to the grey document and serializes it, so each result case differs from Plain
// in a single field.
template <class Change> std::string changed(Change change) {
    Document document = grey();
    change(document);
    return document.bytes();
}

// Grayscale of the given size with hand-made PackBits data after the compression code.
std::string packBitsSized(int width, int height, const std::string& data) {
    // sections() ends before the image data; the big-endian 1 that follows selects PackBits, and
    // data is appended exactly as given, with no check on row counts or runs.
    Document document = grey();
    document.width = width;
    document.height = height;
    return document.sections() + bigEndian(1, 2) + data;
}

struct ResultCase {
    const char* name;
    std::string bytes;
    // Load's return code; bitmap below says whether DetachBitmap then gave an image.
    int result;
    bool bitmap;
};

class PsdResults : public testing::TestWithParam<ResultCase> {};

TEST_P(PsdResults, AreTheDocumentedCodes) {
    const auto decoded = decode(GetParam().bytes);
    EXPECT_EQ(decoded->result, GetParam().result);
    EXPECT_EQ(decoded->bitmap != nullptr, GetParam().bitmap);
}

// Each case's bytes come from grey() with one change, a cut at a byte offset, or hand-made
// PackBits; sections is the plain document with no image data.
std::vector<ResultCase> resultCases() {
    const std::string sections = grey().sections();
    return {
        {"Plain", grey().bytes(), 0, true},
        {"NotPsd", changed([](Document& d) { d.signature = "8BPX"; }), -2, false},
        {"LargeDocumentVersion2", changed([](Document& d) { d.version = 2; }), -2, false},
        {"ReservedByteSet", grey().bytes().replace(8, 1, "\x01"), -2, false},
        {"ShortHeader", grey().bytes().substr(0, 25), -2, false},
        // 1046 reads two bytes whatever the block says, so the count overshoots.
        {"ResourcesNotAddingUp",
         changed([](Document& d) { d.resources = psdwriter::resource(1046, bigEndian(1, 4)); }), -4,
         false},
        {"ThumbnailBelow28Bytes", changed([](Document& d) {
             // 28 bytes is the fixed part of a thumbnail block, six four-byte fields plus two
             // two-byte ones (see the thumbnail built further down), so 20 bytes cannot hold it.
             d.resources = psdwriter::resource(1036, std::string(20, 'x'));
         }),
         -4, false},
        {"LayerSectionTruncated", changed([](Document& d) {
                                      // The file is cut 20 bytes past the end of the plain
                                      // document's sections, so the 40 layer bytes cannot all be
                                      // there.
                                      d.layers = std::string(40, 'L');
                                  }).substr(0, sections.size() + 20),
         -5, false},
        {"Zip", changed([](Document& d) { d.compression = 2; }), -10, false},
        {"ZipWithPrediction", changed([](Document& d) { d.compression = 3; }), -11, false},
        {"UnknownCompression", changed([](Document& d) { d.compression = 0xFFFF; }), -12, false},
        {"NoImageData", sections, 0, false},
        {"RawDataShort", grey().bytes().substr(0, grey().bytes().size() - 1), 0, false},
        // Raw RGB needs exactly three channels.
        {"RawRgbWithAlpha", changed([](Document& d) {
             d.mode = 3;
             d.channels = 4;
             // Four identical planes; Load still returns 0 but makes no bitmap.
             d.planes.assign(4, plane({1, 2, 3, 4}));
         }),
         0, false},
        {"RawMultichannel", changed([](Document& d) {
             // Raw multichannel gives no bitmap either, while the PackBits multichannel cases
             // decode.
             d.mode = 7;
             d.channels = 3;
             d.planes.assign(3, plane({1, 2, 3, 4}));
         }),
         0, false},
        {"RawBitmapMode", changed([](Document& d) {
             // Each two-pixel row fits in one byte, 0x80 setting the first bit; raw, this loads
             // with 0 and no bitmap, while the PackBits form below gives -7.
             d.mode = 0;
             d.depth = 1;
             d.planes = {"\x80\x80"};
         }),
         0, false},
        {"OneBitPackBits", changed([](Document& d) {
             d.mode = 0;
             d.depth = 1;
             d.compression = 1;
             d.planes = {"\x80\x80"};
         }),
         -7, false},
        {"ThirtyTwoBitSamples", changed([](Document& d) {
             d.depth = 32;
             d.planes = {plane({1, 2, 3, 4}, 32)};
         }),
         -8, false},
        {"ZeroWidth", changed([](Document& d) {
             // Zero width leaves no sample bytes, so the plane is empty.
             d.width = 0;
             d.planes = {""};
         }),
         -9, false},
        {"HugeDimensionsRaw", changed([](Document& d) { d.width = d.height = 100000; }), -6, false},
        {"HugeDimensionsPackBits", packBitsSized(100000, 100000, "\x81\x01"), -6, false},
        // Far more pixels than the PackBits data could ever expand to.
        {"PackBitsFarTooShort",
         packBitsSized(3000, 4000, std::string(2 * 4000, '\0') + "\x81\x01\x81\x01"), -6, false},
    };
}

INSTANTIATE_TEST_SUITE_P(Decoder, PsdResults, testing::ValuesIn(resultCases()),
                         [](const testing::TestParamInfo<ResultCase>& info) {
                             return info.param.name;
                         });

// A missing file, a directory and an empty path all fail to open, and each gives -1.
TEST(PsdDecoder, FileThatCannotBeOpenedGivesMinusOne) {
    TempFolder folder;
    MyPSD::CPSD decoder;
    EXPECT_EQ(decoder.Load(folder.path() / "missing.psd"), -1);
    EXPECT_EQ(decoder.Load(folder.path()), -1);
    EXPECT_EQ(decoder.Load(""), -1);
}

// The 768-byte table is kept, but without resource 1046 no colour is drawn and every pixel stays
// white.
TEST(PsdDecoder, IndexedImageWithoutColourCountStaysWhite) {
    Document document = grey();
    document.mode = 2;
    document.colourData = palette();
    const auto decoded = decode(document.bytes());
    EXPECT_EQ(decoded->result, 0);
    ASSERT_TRUE(decoded->bitmap);
    EXPECT_EQ(decoded->bitmap->width, 2);
    EXPECT_EQ(decoded->bitmap->height, 2);
    EXPECT_EQ(pixels(*decoded->bitmap), std::vector<Colour>(4, White));
    EXPECT_EQ(decoded->decoder.colourModeData().nLength, 768);
}

// 3780 is what an image without a resolution resource gets. The given resolutions match dots per
// inch / 0.0254 rounded down: 72 gives 2834.6 → 2834, 300 gives 11811, 150 gives 5905.5 → 5905.
TEST(PsdDecoder, ResolutionResourceSetsPixelsPerMetre) {
    const auto plain = decode(grey().bytes());
    ASSERT_TRUE(plain->bitmap);
    EXPECT_EQ(plain->bitmap->xppm, 3780);
    EXPECT_EQ(plain->bitmap->yppm, 3780);

    Document document = grey();
    document.resources = psdwriter::resolution(72);
    const auto at72 = decode(document.bytes());
    ASSERT_TRUE(at72->bitmap);
    EXPECT_EQ(at72->bitmap->xppm, 2834);
    EXPECT_EQ(at72->bitmap->yppm, 2834);
    EXPECT_EQ(at72->decoder.resolutionInfo().hRes, 72);

    // Each direction from its own field: 300 and 150 pixels per inch.
    document.resources = psdwriter::resolution(300, 150);
    const auto unequal = decode(document.bytes());
    ASSERT_TRUE(unequal->bitmap);
    EXPECT_EQ(unequal->bitmap->xppm, 11811);
    EXPECT_EQ(unequal->bitmap->yppm, 5905);
}

// Every kept resource, a name, odd sizes, a thumbnail and bytes between blocks: the image
// decodes only when the walk ends exactly at the section's end.
TEST(PsdDecoder, ImageResourcesAreWalkedByteExactly) {
    // Six 32-bit fields and then two 16-bit ones. The sixth 32-bit field, 5, is read back as the
    // compressed size and the first 16-bit field, 24, as bits per pixel. The five bytes of "JFIF!"
    // match the size of 5.
    const std::string thumbnail = bigEndian(1, 4) + bigEndian(4, 4) + bigEndian(2, 4) +
                                  bigEndian(12, 4) + bigEndian(24, 4) + bigEndian(5, 4) +
                                  bigEndian(24, 2) + bigEndian(1, 2) + "JFIF!";
    Document document = grey();
    document.resources =
        psdwriter::resource(1000, bigEndian(3, 2) + bigEndian(2, 2) + bigEndian(2, 2) +
                                      bigEndian(8, 2) + bigEndian(3, 2)) +
        "JUNK" + psdwriter::resolution(300) +
        psdwriter::resource(1007, bigEndian(0, 2) + bigEndian(0xFFFF, 2) + bigEndian(2, 2) +
                                      bigEndian(3, 2) + bigEndian(4, 2) + bigEndian(100, 2) +
                                      "\x01\x00") +
        psdwriter::resource(1036, thumbnail) + psdwriter::resource(1034, bigEndian(1, 2)) +
        psdwriter::resource(4000, "odd", "name") + psdwriter::resource(1037, bigEndian(120, 4)) +
        psdwriter::resource(1046, bigEndian(16, 2), "abc") +
        psdwriter::resource(1047, bigEndian(7, 2));
    const auto decoded = decode(document.bytes());
    EXPECT_EQ(decoded->result, 0);
    ASSERT_TRUE(decoded->bitmap);
    // The last of the samples 1, 2, 3, 4 shows 4, so the resources did not shift where the image
    // data starts.
    EXPECT_EQ(pixel(*decoded->bitmap, 1, 1), (Colour{4, 4, 4}));
    // 300 pixels per inch from the resolution resource gives 11811 pixels per metre.
    EXPECT_EQ(decoded->bitmap->xppm, 11811);

    const MyPSD::CPSD& decoder = decoded->decoder;
    EXPECT_TRUE(decoder.hasObsoleteHeader());
    EXPECT_EQ(decoder.obsoleteHeader().nDepth, 8);
    EXPECT_EQ(decoder.resolutionInfo().vRes, 300);
    EXPECT_TRUE(decoder.hasDisplayInfo());
    EXPECT_EQ(decoder.displayInfo().Colour[0], -1);
    EXPECT_EQ(decoder.displayInfo().Opacity, 100);
    EXPECT_TRUE(decoder.displayInfo().kind);
    EXPECT_EQ(decoder.displayInfo().padding, 0);
    EXPECT_TRUE(decoder.hasThumbnailInfo());
    EXPECT_EQ(decoder.thumbnailInfo().nCompressedSize, 5);
    EXPECT_EQ(decoder.thumbnailInfo().nBitPerPixel, 24);
    EXPECT_TRUE(decoder.copyright());
    EXPECT_EQ(decoder.globalAngle(), 120);
    EXPECT_EQ(decoder.colourCount(), 16);
    EXPECT_EQ(decoder.transparentIndex(), 7);
}

// A 4 × 1 grayscale image with hand-made PackBits rows.
std::unique_ptr<Decoded> decodePackBits(const std::string& rows, int height = 1) {
    // The row-count table is one big-endian value 2 × height bytes wide holding the whole length.
    // With one row it is that row's count; with two rows it reads as 0 and then the full length.
    Document document = grey();
    document.width = 4;
    document.height = height;
    document.compression = 1;
    document.planes.clear();
    return decode(document.sections() + bigEndian(1, 2) +
                  bigEndian(rows.size(), 2 * static_cast<std::size_t>(height)) + rows);
}

TEST(PsdPackBits, RunHeader128ProducesNothing) {
    // 0x80 adds nothing; 0x01 copies the two literals 10 and 20; 0x80 adds nothing again; 0xFF,
    // which is -1, repeats 30 1 - (-1) = 2 times, filling the four pixels.
    const auto decoded = decodePackBits(std::string("\x80\x01\x0A\x14\x80\xFF\x1E", 7));
    ASSERT_EQ(decoded->result, 0);
    ASSERT_TRUE(decoded->bitmap);
    EXPECT_EQ(pixels(*decoded->bitmap),
              (std::vector<Colour>{{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {30, 30, 30}}));
}

TEST(PsdPackBits, RunsLongerThanTheImageStopAtItsEnd) {
    // 0x81 is -127, a run of 128 copies of 9, cut to the row's four pixels.
    const auto repeat = decodePackBits("\x81\x09");
    ASSERT_TRUE(repeat->bitmap);
    EXPECT_EQ(pixels(*repeat->bitmap), std::vector<Colour>(4, (Colour{9, 9, 9})));

    // 0x07 copies eight literals, of which only the first four fit, so the last pixel shows 4.
    const auto literal = decodePackBits(std::string("\x07\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    ASSERT_TRUE(literal->bitmap);
    EXPECT_EQ(pixel(*literal->bitmap, 3, 0), (Colour{4, 4, 4}));
}

TEST(PsdPackBits, DataEndingEarlyLeavesSamplesAt254) {
    // 0xFD is -3, a run of four copies of 5 that fills the first row exactly and leaves no data
    // for the second.
    const auto decoded = decodePackBits("\xFD\x05", 2);
    ASSERT_EQ(decoded->result, 0);
    ASSERT_TRUE(decoded->bitmap);
    EXPECT_EQ(pixel(*decoded->bitmap, 3, 0), (Colour{5, 5, 5}));
    EXPECT_EQ(pixel(*decoded->bitmap, 0, 1), (Colour{254, 254, 254}));
}

// Too few channels for the colour mode: pixels whose samples would lie past the data stay
// white instead of being read from beyond it.
TEST(PsdDecoder, PixelsBeyondTheDataStayWhite) {
    Document cmyk;
    cmyk.mode = 4;
    cmyk.width = 3;
    cmyk.height = 2;
    cmyk.planes.assign(3, plane({0, 0, 0, 0, 0, 0}));
    const auto fewInks = decode(cmyk.bytes());
    ASSERT_TRUE(fewInks->bitmap);
    // Pixel (1, 1) is still drawn from the three planes present, while (2, 1), the final pixel,
    // stays white.
    EXPECT_NE(pixel(*fewInks->bitmap, 1, 1), White);
    EXPECT_EQ(pixel(*fewInks->bitmap, 2, 1), White);

    // Keeps cmyk's 3 × 2 size but claims a single PackBits channel of six samples; only the first
    // pixel of the second row is checked to read 9.
    Document rgb = cmyk;
    rgb.mode = 3;
    rgb.channels = 1;
    rgb.compression = 1;
    rgb.planes = {plane({9, 9, 9, 9, 9, 9})};
    const auto oneChannel = decode(rgb.bytes());
    ASSERT_TRUE(oneChannel->bitmap);
    EXPECT_EQ(pixel(*oneChannel->bitmap, 0, 1), (Colour{9, 9, 9}));
    EXPECT_EQ(pixel(*oneChannel->bitmap, 1, 1), White);
}

// Counts the entries in /proc/self/fd before and after Load, so the count must come back
// unchanged. A second DetachBitmap must give nothing, because the first call took the bitmap.
TEST(PsdDecoder, FileIsClosedAndBitmapHandedOverOnce) {
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    TempFolder folder;
    const auto path = folder.put("image.psd", grey().bytes());
    const auto before = openFiles();
    MyPSD::CPSD decoder;
    ASSERT_EQ(decoder.Load(path), 0);
    EXPECT_EQ(openFiles(), before);
    EXPECT_TRUE(decoder.DetachBitmap());
    EXPECT_FALSE(decoder.DetachBitmap());
}

} // namespace
} // namespace lumetra
