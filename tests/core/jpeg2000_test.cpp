// JPEG 2000 decoding through OpenJPEG. Codestreams built here byte by byte, whose empty tiles
// decode to the middle value of each component, pin down sizes, depths and channel layouts;
// files written by OpenJPEG's own tools from images ImageMagick drew are compared with the
// source pixels or with what opj_decompress makes of them.

#include "bytefixture.h"
#include "core/decoders/jpeg2000.h"
#include "decodedimage.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using namespace std::string_literals;

const std::string jp2Signature = "\x00\x00\x00\x0c\x6a\x50\x20\x20\x0d\x0a\x87\x0a"s;
const std::string pngSignature = "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR"s;

struct Component {
    int precision = 8;
    bool isSigned = false;
    int dx = 1;
    int dy = 1;
    int levels = 0; // resolution levels; 0 for the main header's
};

struct Codestream {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    int levels = 1;
    std::vector<Component> components = {Component{}};
};

std::string segment(int code, const std::string& body) {
    return bigEndian(0xFF00 | code, 2) + bigEndian(body.size() + 2, 2) + body;
}

std::string byte(int value) {
    return std::string(1, static_cast<char>(value));
}

// Reversible, unquantised, one tile and one layer; every packet is empty, so each sample decodes
// to 0, which for unsigned components the level shift turns into 2^(precision - 1).
std::string codestream(const Codestream& made) {
    const std::uint32_t x1 = made.x0 + made.width;
    const std::uint32_t y1 = made.y0 + made.height;
    std::string siz = bigEndian(0, 2) + bigEndian(x1, 4) + bigEndian(y1, 4) +
                      bigEndian(made.x0, 4) + bigEndian(made.y0, 4) + bigEndian(x1, 4) +
                      bigEndian(y1, 4) + bigEndian(0, 8) + bigEndian(made.components.size(), 2);
    for (const Component& c : made.components) {
        siz += byte((c.precision - 1) | (c.isSigned ? 0x80 : 0)) + byte(c.dx) + byte(c.dy);
    }
    const auto style = [](int levels) { return byte(levels - 1) + "\x04\x04\x00\x01"s; };
    std::string out = "\xff\x4f"s + segment(0x51, siz) +
                      segment(0x52, "\x00\x00\x00\x01\x00"s + style(made.levels)) +
                      segment(0x5C, "\x40"s + std::string(3 * (made.levels - 1) + 1, '\x40'));
    int packets = 0;
    for (std::size_t i = 0; i < made.components.size(); ++i) {
        const int levels = made.components[i].levels;
        if (levels != 0) {
            out += segment(0x53, byte(static_cast<int>(i)) + byte(0) + style(levels));
        }
        packets += levels != 0 ? levels : made.levels;
    }
    // Tile 0, running up to EOC, the first and only piece of it.
    const std::string sot = bigEndian(0, 2) + bigEndian(0, 4) + "\x00\x01"s;
    return out + segment(0x90, sot) + "\xff\x93"s +
           std::string(static_cast<std::size_t>(packets), '\0') + "\xff\xd9"s;
}

struct SniffCase {
    const char* name;
    std::string bytes;
    bool expected;
};

void PrintTo(const SniffCase& sniffed, std::ostream* out) {
    *out << sniffed.name;
}

const SniffCase sniffCases[] = {
    {"Jp2Signature", jp2Signature + "\x00\x00\x00\x14"s, true},
    {"SignatureAlone", jp2Signature, true},
    {"Codestream", "\xff\x4f\xff\x51\x00\x29"s, true},
    {"Png", pngSignature, false},
    {"Empty", "", false},
    {"SignatureCutShort", jp2Signature.substr(0, 11), false},
    {"SignatureWithOtherBoxType", "\x00\x00\x00\x0c\x6a\x50\x32\x20\x0d\x0a\x87\x0a"s, false},
    {"SocWithoutSiz", "\xff\x4f\xff\x52\x00\x0c"s, false},
    {"PlainJpeg", "\xff\xd8\xff\xe0\x00\x10JFIF"s, false},
};

class Jpeg2000Sniff : public testing::TestWithParam<SniffCase> {};

TEST_P(Jpeg2000Sniff, TellsByTheFirstBytes) {
    EXPECT_EQ(looksLikeJpeg2000(asBytes(GetParam().bytes)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Sniff, testing::ValuesIn(sniffCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MadeCase {
    const char* name;
    Codestream made;
    int reduce;
    int width; // decoded
    int height;
    Bytes pixel; // every pixel
    int levels;  // as probed
};

void PrintTo(const MadeCase& made, std::ostream* out) {
    *out << made.name;
}

const Component bits1{.precision = 1};
const Component bits4{.precision = 4};
const Component chroma{.dx = 2, .dy = 2};

// The middle value 2^(p - 1) of p bits: shallower depths scale it to 8 bits (1 bit: 255,
// 2 bits: 170, 3 bits: 145, 4 bits: 136), deeper ones shift it to 128. Signed components hold
// 0, which moves up to the same middle.
const MadeCase madeCases[] = {
    {"Grey", {.width = 5, .height = 3}, 0, 5, 3, {128, 128, 128, 255}, 1},
    {"Bits1", {.width = 2, .height = 2, .components = {bits1}}, 0, 2, 2, W, 1},
    {"Bits2", {.components = {{.precision = 2}}}, 0, 1, 1, {170, 170, 170, 255}, 1},
    {"Bits3", {.components = {{.precision = 3}}}, 0, 1, 1, {145, 145, 145, 255}, 1},
    {"Bits4", {.components = {bits4}}, 0, 1, 1, {136, 136, 136, 255}, 1},
    {"Bits12", {.components = {{.precision = 12}}}, 0, 1, 1, {128, 128, 128, 255}, 1},
    {"Bits16", {.components = {{.precision = 16}}}, 0, 1, 1, {128, 128, 128, 255}, 1},
    {"Signed8", {.components = {{.isSigned = true}}}, 0, 1, 1, {128, 128, 128, 255}, 1},
    {"Signed3",
     {.components = {{.precision = 3, .isSigned = true}}},
     0,
     1,
     1,
     {145, 145, 145, 255},
     1},
    {"GreyAlpha",
     {.width = 3, .height = 2, .components = {{}, bits4}},
     0,
     3,
     2,
     {128, 128, 128, 136},
     1},
    {"Rgb",
     {.width = 2, .height = 3, .components = {{}, bits1, bits4}},
     0,
     2,
     3,
     {128, 255, 136, 255},
     1},
    {"Rgba",
     {.components = {{}, bits1, bits4, {.precision = 2}}},
     0,
     1,
     1,
     {128, 255, 136, 170},
     1},
    // A fifth component means the fourth is not alpha unless marked so.
    {"FiveComponents",
     {.components = {{}, bits1, bits4, {.precision = 2}, {}}},
     0,
     1,
     1,
     {128, 255, 136, 255},
     1},
    // Full-size luma beside subsampled chroma is YCC: Cb at 255 (+127) raises blue and lowers
    // green.
    {"SubsampledChromaIsYcc",
     {.width = 7,
      .height = 5,
      .x0 = 1,
      .y0 = 1,
      .components = {{}, {.precision = 1, .dx = 2, .dy = 2}, chroma}},
     0,
     7,
     5,
     {128, 85, 255, 255},
     1},
    // All subsampled alike is not YCC; the image keeps its size on the reference grid.
    {"AllSubsampled",
     {.width = 7, .height = 5, .components = {chroma, {.precision = 1, .dx = 2, .dy = 2}, chroma}},
     0,
     7,
     5,
     {128, 255, 128, 255},
     1},
    // Reduced sizes are rounded up on the grid: ceil(8 / 2) - ceil(3 / 2) by
    // ceil(4 / 2) - ceil(1 / 2).
    {"OriginReduced",
     {.width = 5, .height = 3, .x0 = 3, .y0 = 1, .levels = 2},
     1,
     2,
     1,
     {128, 128, 128, 255},
     2},
    {"ChromaReduced",
     {.width = 7, .height = 5, .x0 = 1, .y0 = 1, .levels = 2, .components = {{}, chroma, chroma}},
     1,
     3,
     2,
     {128, 128, 128, 255},
     2},
    {"ReduceClampedToLevels",
     {.width = 9, .height = 5, .levels = 3},
     7,
     3,
     2,
     {128, 128, 128, 255},
     3},
    {"NegativeReduceIsFullSize",
     {.width = 9, .height = 5, .levels = 3},
     -1,
     9,
     5,
     {128, 128, 128, 255},
     3},
    // The fewest levels of any component bound the reduction.
    {"ComponentWithFewerLevels",
     {.width = 9, .height = 5, .levels = 3, .components = {{}, {.levels = 2}, {}}},
     7,
     5,
     3,
     {128, 128, 128, 255},
     2},
};

class Jpeg2000Made : public testing::TestWithParam<MadeCase> {};

TEST_P(Jpeg2000Made, DecodesToTheMiddleValue) {
    const MadeCase& made = GetParam();
    const std::string bytes = codestream(made.made);
    const auto image = decodeJpeg2000(asBytes(bytes), made.reduce);
    ASSERT_TRUE(image) << image.error().message;
    Bytes expected;
    for (int i = 0; i < made.width * made.height; ++i) {
        expected.insert(expected.end(), made.pixel.begin(), made.pixel.end());
    }
    expectRgbaImage(*image, made.width, made.height, expected);
}

TEST_P(Jpeg2000Made, ProbesTheHeaders) {
    const MadeCase& made = GetParam();
    const auto info = probeJpeg2000(asBytes(codestream(made.made)));
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->width, static_cast<int>(made.made.width));
    EXPECT_EQ(info->height, static_cast<int>(made.made.height));
    EXPECT_EQ(info->resolutionLevels, made.levels);
    EXPECT_EQ(info->components, static_cast<int>(made.made.components.size()));
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Made, testing::ValuesIn(madeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string bytes;
    int reduce;
    int code;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.name;
}

const std::string wholeGrey = codestream({.width = 5, .height = 3});

const RefusedCase refusedCases[] = {
    {"Empty", "", 0, EINVAL},
    {"Png", pngSignature, 0, EINVAL},
    {"SignatureAlone", jp2Signature, 0, EINVAL},
    {"SocAndSizMarkersAlone", "\xff\x4f\xff\x51"s, 0, EINVAL},
    {"CutInsideSiz", wholeGrey.substr(0, 20), 0, EINVAL},
    {"CutBeforeTheTile", wholeGrey.substr(0, wholeGrey.find("\xff\x90"s)), 0, EINVAL},
    {"NoComponents", codestream({.components = {}}), 0, EINVAL},
    // Refused before anything is allocated for the samples.
    {"OverOneGibibyte", codestream({.width = 16385, .height = 16384}), 0, EFBIG},
    {"StillTooLargeReduced", codestream({.width = 65536, .height = 65536, .levels = 2}), 1, EFBIG},
    {"WidestGrid", codestream({.width = 0xFFFFFFFF, .height = 2}), 0, EFBIG},
    // 1 GiB of pixels, but five components of 32-bit samples.
    {"TooManySamples",
     codestream({.width = 16384, .height = 16384, .components = {{}, {}, {}, {}, {}}}), 0, EFBIG},
};

class Jpeg2000Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Jpeg2000Refused, IsAnError) {
    expectRefused(decodeJpeg2000(asBytes(GetParam().bytes), GetParam().reduce), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Refused, testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Jpeg2000Errors, CarryOpenJpegsMessage) {
    const std::string cut = wholeGrey.substr(0, wholeGrey.find("\xff\x90"s));
    const auto image = decodeJpeg2000(asBytes(cut));
    ASSERT_FALSE(image);
    const auto info = probeJpeg2000(asBytes(cut));
    ASSERT_FALSE(info);
    for (const std::string& message : {image.error().message, info.error().message}) {
        // Our sentence, then what OpenJPEG said in brackets.
        EXPECT_NE(message.find("JPEG 2000"), std::string::npos) << message;
        EXPECT_NE(message.find(" ("), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(Jpeg2000Errors, ProbeAllocatesNoSamples) {
    const auto info = probeJpeg2000(asBytes(codestream({.width = 100000, .height = 70000})));
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->width, 100000);
    EXPECT_EQ(info->height, 70000);
}

struct ReduceForCase {
    const char* name;
    Jpeg2000Info info;
    int neededWidth;
    int neededHeight;
    int expected;
};

void PrintTo(const ReduceForCase& reduce, std::ostream* out) {
    *out << reduce.name;
}

const ReduceForCase reduceForCases[] = {
    {"QuarterFitsExactly", {4000, 3000, 6, 3}, 1000, 750, 2},
    {"OnePixelWiderNeedsHalf", {4000, 3000, 6, 3}, 1001, 750, 1},
    {"OnePixelTallerNeedsHalf", {4000, 3000, 6, 3}, 1000, 751, 1},
    {"LargerThanFullSize", {4000, 3000, 6, 3}, 5000, 100, 0},
    {"TinyNeedClampedToLevels", {4000, 3000, 6, 3}, 1, 1, 5},
    {"NothingNeeded", {4000, 3000, 3, 3}, 0, 0, 2},
    // Halvings round up: 203 gives 102, 51, 26, 13.
    {"RoundedUp", {203, 101, 6, 1}, 26, 13, 3},
    {"RoundedUpOneShort", {203, 101, 6, 1}, 27, 13, 2},
    {"OneLevelOnly", {4000, 3000, 1, 3}, 10, 10, 0},
    {"NoLevels", {4000, 3000, 0, 3}, 10, 10, 0},
};

class Jpeg2000ReduceFor : public testing::TestWithParam<ReduceForCase> {};

TEST_P(Jpeg2000ReduceFor, PicksTheSmallestCoveringSize) {
    const ReduceForCase& c = GetParam();
    EXPECT_EQ(jpeg2000ReduceFor(c.info, c.neededWidth, c.neededHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000ReduceFor, testing::ValuesIn(reduceForCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files written with OpenJPEG's tools.

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool compress(const std::filesystem::path& in, const std::filesystem::path& out,
              const std::string& options) {
    return run("opj_compress " + options + " -i '" + in.string() + "' -o '" + out.string() + "'");
}

// opj_decompress's pixels as ImageMagick reads its PNG.
std::string openJpegPixels(const TempFolder& folder, const std::filesystem::path& in,
                           const std::string& options) {
    const auto png = folder.path() / "reference.png";
    if (!run("opj_decompress " + options + " -i '" + in.string() + "' -o '" + png.string() + "'")) {
        return {};
    }
    return imageMagickPixels(png);
}

template <typename Base> class NeedsOpenJpegTools : public NeedsImageMagick<Base> {
protected:
    void SetUp() override {
        NeedsImageMagick<Base>::SetUp();
        if (!this->IsSkipped() &&
            (!haveCommand("opj_compress") || !haveCommand("opj_decompress"))) {
            GTEST_SKIP() << "OpenJPEG's tools (libopenjp2-tools) are not installed";
        }
    }
};

struct LosslessCase {
    const char* name;
    const char* draw; // for convert
    const char* source;
    const char* container;
    const char* options; // for opj_compress
};

void PrintTo(const LosslessCase& lossless, std::ostream* out) {
    *out << lossless.name;
}

// opj_compress codes losslessly by default. Small images take fewer than its six levels.
const LosslessCase losslessCases[] = {
    {"GreyJp2", "-size 37x23 gradient:black-white", "pgm", "jp2", "-n 3"},
    {"GreyJ2k", "-size 37x23 gradient:black-white", "pgm", "j2k", "-n 3"},
    {"RgbJp2", "-seed 5 -size 67x45 plasma:", "ppm", "jp2", ""},
    {"RgbJ2k", "-seed 5 -size 67x45 plasma:", "ppm", "j2k", ""},
    {"RgbWithoutColourTransform", "-seed 5 -size 67x45 plasma:", "ppm", "jp2", "-mct 0"},
    {"RgbOddOrigin", "-seed 6 -size 67x45 plasma:", "ppm", "j2k", "-d 3,5"},
    {"RgbTiles", "-seed 7 -size 67x45 plasma:", "ppm", "jp2", "-t 16,16 -n 3"},
    {"RgbaJp2", "-size 40x20 gradient:'rgba(255,0,0,0.2)-rgba(0,0,255,1)'", "pam", "jp2", "-n 3"},
    {"RgbaJ2k", "-size 40x20 gradient:'rgba(255,0,0,0.2)-rgba(0,0,255,1)'", "pam", "j2k", "-n 3"},
    {"GreyAlpha", "-size 40x20 gradient:'rgba(255,255,255,0.2)-rgba(0,0,0,1)' -colorspace Gray",
     "pam", "jp2", "-n 3"},
};

class Jpeg2000Lossless : public NeedsOpenJpegTools<testing::TestWithParam<LosslessCase>> {};

TEST_P(Jpeg2000Lossless, GivesTheSourcePixels) {
    const LosslessCase& c = GetParam();
    TempFolder folder;
    const auto source = folder.path() / ("drawn."s + c.source);
    const auto coded = folder.path() / ("coded."s + c.container);
    ASSERT_EQ(writeWithImageMagick(c.draw + " -depth 8"s, source), 0);
    ASSERT_TRUE(compress(source, coded, c.options));
    const std::string expected = imageMagickPixels(source);
    const auto image = decodeJpeg2000(asBytes(readFile(coded)));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->bytes.size(), expected.size());
    EXPECT_TRUE(decodedBytes(*image) == expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Lossless, testing::ValuesIn(losslessCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReferenceCase {
    const char* name;
    const char* draw;
    const char* source;
    const char* container;
    const char* options;
    int reduce;
    int width;
    int height;
};

void PrintTo(const ReferenceCase& reference, std::ostream* out) {
    *out << reference.name;
}

// 203 x 101 reduced twice is ceil(203 / 4) x ceil(101 / 4).
const ReferenceCase referenceCases[] = {
    {"ReducedJp2", "-seed 2 -size 203x101 plasma:", "ppm", "jp2", "", 2, 51, 26},
    {"ReducedJ2k", "-seed 2 -size 203x101 plasma:", "ppm", "j2k", "", 2, 51, 26},
    {"ReducedGrey", "-seed 2 -size 203x101 plasma: -colorspace Gray", "pgm", "jp2", "", 1, 102, 51},
    {"ReducedTiles", "-seed 3 -size 203x101 plasma:", "ppm", "j2k", "-t 64,32 -n 4", 1, 102, 51},
    {"ReducedOddOrigin", "-seed 3 -size 203x101 plasma:", "ppm", "j2k", "-d 3,5", 2, 51, 25},
    {"ReducedMost", "-seed 4 -size 203x101 plasma:", "ppm", "jp2", "-n 3", 2, 51, 26},
    // Lossy samples stray outside the depth's range.
    {"Irreversible", "-seed 4 -size 203x101 plasma:", "ppm", "jp2", "-I -r 40", 0, 203, 101},
    {"IrreversibleReduced", "-seed 4 -size 203x101 plasma:", "ppm", "j2k", "-I -r 40", 3, 26, 13},
    // opj_compress takes alpha from a PNG with a channel definition box.
    {"AlphaFromPng", "-size 40x20 gradient:'rgba(255,0,0,0.2)-rgba(0,0,255,1)'", "png", "jp2",
     "-n 3", 0, 40, 20},
};

class Jpeg2000AsOpenJpeg : public NeedsOpenJpegTools<testing::TestWithParam<ReferenceCase>> {};

TEST_P(Jpeg2000AsOpenJpeg, GivesOpenJpegsPixels) {
    const ReferenceCase& c = GetParam();
    TempFolder folder;
    const auto source = folder.path() / ("drawn."s + c.source);
    const auto coded = folder.path() / ("coded."s + c.container);
    ASSERT_EQ(writeWithImageMagick(c.draw + " -depth 8"s, source), 0);
    ASSERT_TRUE(compress(source, coded, c.options));
    const std::string expected =
        openJpegPixels(folder, coded, c.reduce > 0 ? "-r " + std::to_string(c.reduce) : "");
    ASSERT_FALSE(expected.empty());
    const auto image = decodeJpeg2000(asBytes(readFile(coded)), c.reduce);
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->bytes.size(), expected.size());
    EXPECT_TRUE(decodedBytes(*image) == expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000AsOpenJpeg, testing::ValuesIn(referenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct YccCase {
    const char* name;
    const char* container; // a JP2 file says sYCC; a bare codestream is recognised by its layout
    int width;
    int height;
    int dx;
    int dy;
};

void PrintTo(const YccCase& ycc, std::ostream* out) {
    *out << ycc.name;
}

const YccCase yccCases[] = {
    {"Ycc420Jp2", "jp2", 10, 6, 2, 2},
    {"Ycc420J2k", "j2k", 10, 6, 2, 2},
    {"Ycc422J2k", "j2k", 10, 6, 2, 1},
    {"Ycc420OddSize", "jp2", 9, 7, 2, 2},
};

class Jpeg2000Ycc : public NeedsOpenJpegTools<testing::TestWithParam<YccCase>> {};

TEST_P(Jpeg2000Ycc, GivesOpenJpegsRgb) {
    const YccCase& c = GetParam();
    // Planes of Y, Cb and Cr, the chroma ones subsampled, with values spread over the range.
    const int chromaWidth = (c.width + c.dx - 1) / c.dx;
    const int chromaHeight = (c.height + c.dy - 1) / c.dy;
    std::string planes;
    for (int i = 0; i < c.width * c.height; ++i) {
        planes += static_cast<char>(i * 37 % 256);
    }
    for (int i = 0; i < chromaWidth * chromaHeight; ++i) {
        planes += static_cast<char>(40 + i * 53 % 180);
    }
    for (int i = 0; i < chromaWidth * chromaHeight; ++i) {
        planes += static_cast<char>(220 - i * 29 % 200);
    }
    TempFolder folder;
    const auto raw = folder.put("planes.raw", planes);
    const auto coded = folder.path() / ("coded."s + c.container);
    const std::string sampling = std::to_string(c.dx) + "x" + std::to_string(c.dy);
    ASSERT_TRUE(compress(raw, coded,
                         "-n 1 -F " + std::to_string(c.width) + "," + std::to_string(c.height) +
                             ",3,8,u@1x1:" + sampling + ":" + sampling));
    const std::string expected = openJpegPixels(folder, coded, "");
    ASSERT_FALSE(expected.empty());
    const auto image = decodeJpeg2000(asBytes(readFile(coded)));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(decodedBytes(*image) == expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Ycc, testing::ValuesIn(yccCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DepthCase {
    const char* name;
    const char* format;  // opj_compress -F: width, height, components, bits, sign
    std::string samples; // raw, one byte per sample up to 8 bits, else two big-endian
    std::vector<std::uint8_t> greys;
};

void PrintTo(const DepthCase& depth, std::ostream* out) {
    *out << depth.name;
}

// Deeper than 8 bits shifts down, shallower scales by 255 / (2^bits - 1), signed moves up by
// half the range first.
const DepthCase depthCases[] = {
    {"Unsigned4", "4,1,1,4,u", "\x00\x05\x0a\x0f"s, {0, 85, 170, 255}},
    {"Signed4", "2,2,1,4,s", "\xf8\xff\x00\x07"s, {0, 119, 136, 255}},
    {"Signed8", "2,2,1,8,s", "\x80\xff\x00\x7f"s, {0, 127, 128, 255}},
    {"Signed12", "3,1,1,12,s", "\xf8\x00\x00\x00\x07\xff"s, {0, 128, 255}},
    {"Unsigned12", "4,1,1,12,u", "\x00\x0f\x01\x23\x0f\xff\x08\x00"s, {0, 18, 255, 128}},
    {"Unsigned16", "2,2,1,16,u", "\x00\xff\x12\x34\xff\xff\x80\x00"s, {0, 0x12, 0xff, 0x80}},
};

class Jpeg2000Depth : public testing::TestWithParam<DepthCase> {};

TEST_P(Jpeg2000Depth, ComesTo8Bits) {
    if (!haveCommand("opj_compress")) {
        GTEST_SKIP() << "OpenJPEG's tools (libopenjp2-tools) are not installed";
    }
    const DepthCase& c = GetParam();
    TempFolder folder;
    const auto raw = folder.put("samples.raw", c.samples);
    const auto coded = folder.path() / "coded.j2k";
    ASSERT_TRUE(compress(raw, coded, "-n 1 -F "s + c.format));
    Bytes expected;
    for (const std::uint8_t grey : c.greys) {
        expected.insert(expected.end(), {grey, grey, grey, 255});
    }
    const auto image = decodeJpeg2000(asBytes(readFile(coded)));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Depth, testing::ValuesIn(depthCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Jpeg2000Probe : public NeedsOpenJpegTools<testing::TestWithParam<const char*>> {};

TEST_P(Jpeg2000Probe, ReadsWrittenHeaders) {
    TempFolder folder;
    const auto source = folder.path() / "drawn.ppm";
    const auto coded = folder.path() / ("coded."s + GetParam());
    ASSERT_EQ(writeWithImageMagick("-seed 1 -size 150x70 plasma: -depth 8", source), 0);
    ASSERT_TRUE(compress(source, coded, "-n 4"));
    const std::string bytes = readFile(coded);
    EXPECT_TRUE(looksLikeJpeg2000(asBytes(bytes)));
    const auto info = probeJpeg2000(asBytes(bytes));
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->width, 150);
    EXPECT_EQ(info->height, 70);
    EXPECT_EQ(info->resolutionLevels, 4);
    EXPECT_EQ(info->components, 3);
    // 150 x 70 halved twice still covers 30 x 17; three times would not.
    EXPECT_EQ(jpeg2000ReduceFor(*info, 30, 17), 2);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Probe, testing::Values("jp2", "j2k"),
                         [](const auto& info) { return std::string(info.param); });

// Damaged files give an error or a whole picture, never a crash; run under the sanitizers this
// also shows that nothing is read out of bounds.
class Jpeg2000Damaged : public NeedsOpenJpegTools<testing::TestWithParam<const char*>> {
protected:
    // A picture, if any, of the given size; 0 for any size.
    static void expectErrorOrPicture(const std::string& bytes, int reduce, int width, int height,
                                     const std::string& what) {
        const auto image = decodeJpeg2000(asBytes(bytes), reduce);
        if (image) {
            if (width != 0) {
                EXPECT_EQ(image->width, width) << what;
                EXPECT_EQ(image->height, height) << what;
            }
            EXPECT_EQ(image->stride, static_cast<std::size_t>(image->width) * 4) << what;
            EXPECT_EQ(image->bytes.size(), image->stride * image->height) << what;
        } else {
            EXPECT_FALSE(image.error().message.empty()) << what;
        }
        probeJpeg2000(asBytes(bytes));
    }
};

TEST_P(Jpeg2000Damaged, IsAnErrorOrAPicture) {
    TempFolder folder;
    const auto source = folder.path() / "drawn.ppm";
    const auto coded = folder.path() / ("coded."s + GetParam());
    ASSERT_EQ(writeWithImageMagick("-seed 8 -size 96x64 plasma: -depth 8", source), 0);
    // Several tiles, and markers and terminations that OpenJPEG can resume from.
    ASSERT_TRUE(compress(source, coded, "-t 32,32 -n 3 -SOP -EPH -M 4"));
    const std::string whole = readFile(coded);
    ASSERT_GT(whole.size(), 200u);
    ASSERT_TRUE(decodeJpeg2000(asBytes(whole)));

    const std::size_t size = whole.size();
    for (const std::size_t cut :
         {std::size_t{1}, std::size_t{5}, std::size_t{13}, std::size_t{40}, std::size_t{90},
          std::size_t{150}, size / 3, size / 2, size * 3 / 4, size - 3, size - 1}) {
        for (const int reduce : {0, 1}) {
            expectErrorOrPicture(whole.substr(0, cut), reduce, reduce ? 48 : 96, reduce ? 32 : 64,
                                 "cut at " + std::to_string(cut));
        }
    }
    // Marker-like bytes through the headers and the tile data.
    for (std::size_t at = 20; at + 8 < size; at += size / 9) {
        std::string damaged = whole;
        damaged.replace(at, 8, "\xff\x90\xff\xff\x00\x00\xff\x52"s);
        expectErrorOrPicture(damaged, 0, 0, 0, "damaged at " + std::to_string(at));
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Damaged, testing::Values("jp2", "j2k"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace lumetra
