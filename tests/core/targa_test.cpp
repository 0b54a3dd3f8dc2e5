// Targa files made byte by byte for what ImageMagick does not write.

#include "bytefixture.h"
#include "core/decoders/targa.h"
#include "decodedimage.h"
#include "decodermemory.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumetra {
namespace {

// The defaults describe a 1 x 1 uncompressed 24-bit true-colour image with no map and no id. The
// cases set fields with designated initializers, which must follow declaration order, so
// reordering these fields breaks cases that name several of them.
struct Header {
    // Image type as the cases use it: 1 colour-mapped, 2 true colour, 3 grey, and those plus 8 (9,
    // 10, 11) for their run-length forms; 0 and 32 are refused.
    std::uint8_t type = 2;
    std::uint8_t depth = 24;
    // The low four bits are the alpha-bits count, 0x20 puts the first stored row at the top, and
    // 0x10 stores each row right to left. With 0x30 and stored R G B R at 2 x 2, the top row reads
    // G R and the bottom row R B.
    std::uint8_t descriptor = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t mapType = 0;
    // First index the map covers. With origin 300 and one entry, index 300 (0x2c 0x01
    // little-endian) finds the entry, and 299 falls before it and decodes as black.
    std::uint16_t mapOrigin = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::string id = {};
};

// Lays out the 18-byte header: id length, map type, image type, map origin and length at 3 and 5,
// entry bits at 7, width and height at 12 and 14, depth at 16, descriptor at 17. The x and y
// origin at 8 to 11 stays zero. The id follows, then `rest`, which holds any colour map and then
// the pixel data.
Bytes targa(const Header& h, const Bytes& rest) {
    Bytes out(18, 0);
    out[0] = static_cast<std::uint8_t>(h.id.size());
    out[1] = h.mapType;
    out[2] = h.type;
    putLittleEndian16(out, 3, h.mapOrigin);
    putLittleEndian16(out, 5, h.mapLength);
    out[7] = h.mapEntryBits;
    putLittleEndian16(out, 12, h.width);
    putLittleEndian16(out, 14, h.height);
    out[16] = h.depth;
    out[17] = h.descriptor;
    out.insert(out.end(), h.id.begin(), h.id.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// An opaque colour as a 24-bit Targa pixel stores it.
Bytes bgr(const Bytes& rgba) {
    // Reverses the first three RGBA bytes into the blue, green, red order stored on disk; the
    // alpha byte is dropped.
    return {rgba[2], rgba[1], rgba[0]};
}

// Expected holds four RGBA bytes per pixel, top row first and left to right, whatever order the
// file stores rows in.
struct DecodeCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Bytes expected;
};

class TargaDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(TargaDecode, GivesThePixels) {
    const auto image = decodeTarga(GetParam().file);
    ASSERT_TRUE(image.ok()) << image.error().message;
    expectRgbaImage(*image, GetParam().width, GetParam().height, GetParam().expected);
}

// The closing 26 bytes are the TGA 2.0 footer: eight zero bytes for the extension and developer
// area offsets, then the signature with its terminating zero. The decoder must stop after width
// times height pixels and ignore all of it.
Bytes footer() {
    // An extension area's start and the TGA 2.0 signature; neither is pixel data.
    Bytes out(495, 0x5a);
    const std::string signature = "TRUEVISION-XFILE.";
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    out.insert(out.end(), signature.begin(), signature.end());
    out.push_back(0);
    return out;
}

// A run-length packet's top bit marks a run and its low seven bits hold the count minus one, so
// 0x83 repeats one pixel four times and 0x01 starts two raw pixels. In RunCrossesRow the stored R
// R R R G B fills the bottom row with R R R and the top row with R G B. In TruncatedRawPacket a
// four-pixel raw packet holds only R and G, which fill the bottom row and leave the top row black.
const DecodeCase kDecodeCases[] = {
    // Stored bottom row first: a run of four crosses from the bottom row into the top one.
    {"RunCrossesRow",
     targa({.type = 10, .width = 3, .height = 2}, cat({{0x83}, bgr(R), {0x01}, bgr(G), bgr(B)})), 3,
     2, cat({R, G, B, R, R, R})},
    {"RawPacketCrossesRow",
     targa({.type = 10, .descriptor = 0x20, .width = 2, .height = 2},
           cat({{0x02}, bgr(R), bgr(G), bgr(B), {0x80}, bgr(R)})),
     2, 2, cat({R, G, B, R})},
    {"RunLongerThanImageIsCut", targa({.type = 10, .width = 2, .height = 1}, cat({{0xff}, bgr(B)})),
     2, 1, cat({B, B})},
    {"TopLeft",
     targa({.descriptor = 0x20, .width = 2, .height = 2}, cat({bgr(R), bgr(G), bgr(B), bgr(R)})), 2,
     2, cat({R, G, B, R})},
    {"BottomLeft", targa({.width = 2, .height = 2}, cat({bgr(R), bgr(G), bgr(B), bgr(R)})), 2, 2,
     cat({B, R, R, G})},
    {"TopRight",
     targa({.descriptor = 0x30, .width = 2, .height = 2}, cat({bgr(R), bgr(G), bgr(B), bgr(R)})), 2,
     2, cat({G, R, R, B})},
    {"ImageIdSkipped", targa({.id = "hello"}, bgr(G)), 1, 1, cat({G})},
    {"FooterIgnored", targa({.width = 2}, cat({bgr(R), bgr(B), footer()})), 2, 1, cat({R, B})},
    // Indexes 5 and 6 are the map's two entries; 4 lies before it and 7 after it, so black.
    {"MapOrigin",
     targa({.type = 1,
            .depth = 8,
            .width = 4,
            .mapType = 1,
            .mapOrigin = 5,
            .mapLength = 2,
            .mapEntryBits = 24},
           cat({bgr(G), bgr(B), {5, 6, 4, 7}})),
     4, 1, cat({G, B, K, K})},
    {"MapRle",
     targa({.type = 9, .depth = 8, .width = 3, .mapType = 1, .mapLength = 2, .mapEntryBits = 24},
           cat({bgr(R), bgr(B), {0x81, 1, 0x00, 0}})),
     3, 1, cat({B, B, R})},
    {"Map16BitIndexes",
     targa({.type = 1,
            .depth = 16,
            .width = 2,
            .mapType = 1,
            .mapOrigin = 300,
            .mapLength = 1,
            .mapEntryBits = 24},
           cat({bgr(G), {0x2c, 0x01, 0x2b, 0x01}})),
     2, 1, cat({G, K})},
    {"Map16BitEntriesWithAlpha",
     targa({.type = 1,
            .depth = 8,
            .descriptor = 1,
            .width = 2,
            .mapType = 1,
            .mapLength = 2,
            .mapEntryBits = 16},
           {0x00, 0x7c, 0xe0, 0x83, 0, 1}),
     2, 1, cat({Bytes{255, 0, 0, 0}, Bytes{0, 255, 0, 255}})},
    {"Map32BitEntries",
     targa({.type = 1, .depth = 8, .width = 1, .mapType = 1, .mapLength = 1, .mapEntryBits = 32},
           {10, 20, 30, 40, 0}),
     1, 1, Bytes{30, 20, 10, 40}},
    {"UnusedMapOfTrueColourSkipped",
     targa({.width = 1, .mapType = 1, .mapLength = 2, .mapEntryBits = 15},
           cat({{1, 2, 3, 4}, bgr(B)})),
     1, 1, cat({B})},
    // ARRRRRGG GGGBBBBB: the top bit counts only with an alpha-bits count in the descriptor.
    // Five bits are rescaled rounding down, so 16 becomes 131.
    {"Sixteen", targa({.depth = 16, .width = 4}, {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0x10, 0x42}),
     4, 1, cat({R, G, B, Bytes{131, 131, 131, 255}})},
    {"SixteenWithAlpha",
     targa({.depth = 16, .descriptor = 1, .width = 2}, {0x00, 0x7c, 0xe0, 0x83}), 2, 1,
     cat({Bytes{255, 0, 0, 0}, Bytes{0, 255, 0, 255}})},
    {"Fifteen", targa({.depth = 15, .width = 2}, {0x00, 0x7c, 0xff, 0xff}), 2, 1, cat({R, W})},
    {"ThirtyTwo", targa({.depth = 32, .descriptor = 8, .width = 1}, {1, 2, 3, 4}), 1, 1,
     Bytes{3, 2, 1, 4}},
    // As ImageMagick does, 32-bit pixels keep their alpha even without an alpha-bits count.
    {"ThirtyTwoWithoutAlphaBits", targa({.depth = 32, .width = 1}, {1, 2, 3, 4}), 1, 1,
     Bytes{3, 2, 1, 4}},
    {"Grey", targa({.type = 3, .depth = 8, .width = 2}, {0, 200}), 2, 1,
     cat({Bytes{0, 0, 0, 255}, Bytes{200, 200, 200, 255}})},
    {"GreyWithAlpha", targa({.type = 11, .depth = 16, .descriptor = 8, .width = 3}, {0x82, 90, 7}),
     3, 1, cat({Bytes{90, 90, 90, 7}, Bytes{90, 90, 90, 7}, Bytes{90, 90, 90, 7}})},
    // Cut short: what was decoded is shown, the rest stays opaque black.
    {"TruncatedRaw", targa({.descriptor = 0x20, .width = 2, .height = 2}, cat({bgr(R), {0, 0}})), 2,
     2, cat({R, K, K, K})},
    {"TruncatedRawPacket",
     targa({.type = 10, .width = 2, .height = 2}, cat({{0x03}, bgr(R), bgr(G), {0}})), 2, 2,
     cat({K, K, R, G})},
    {"TruncatedRun", targa({.type = 10, .width = 2}, {0x81, 0}), 2, 1, cat({K, K})},
    {"NoPixelData", targa({.width = 1, .height = 1}, {}), 1, 1, cat({K})},
};

INSTANTIATE_TEST_SUITE_P(Made, TargaDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Bytes file;
    // The errno value the refusal must carry: EINVAL for a malformed file, EFBIG for one too large
    // to decode.
    int code;
};

class TargaRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(TargaRefused, IsAnError) {
    expectRefused(decodeTarga(GetParam().file), GetParam().code);
}

// HeaderCutShort is one byte short of the header, IdCutShort declares a 40-byte id with one byte
// after the header, MapMissing is a mapped type with map type 0, and MapCutShort declares two
// 24-bit entries but holds one.
const RefusedCase kRefusedCases[] = {
    {"Empty", {}, EINVAL},
    {"HeaderCutShort", Bytes(17, 0), EINVAL},
    {"ZeroWidth", targa({.width = 0}, bgr(R)), EINVAL},
    {"ZeroHeight", targa({.height = 0}, bgr(R)), EINVAL},
    {"Huge", targa({.width = 65535, .height = 65535}, bgr(R)), EFBIG},
    {"NoImageType", targa({.type = 0}, {}), EINVAL},
    {"UnknownType", targa({.type = 32}, bgr(R)), EINVAL},
    {"TrueColourDepth8", targa({.depth = 8}, {0}), EINVAL},
    {"GreyDepth24", targa({.type = 3, .depth = 24}, bgr(R)), EINVAL},
    {"MapMissing", targa({.type = 1, .depth = 8}, {0}), EINVAL},
    {"MapEntrySize8",
     targa({.type = 1, .depth = 8, .mapType = 1, .mapLength = 1, .mapEntryBits = 8}, {0, 0}),
     EINVAL},
    {"MapCutShort",
     targa({.type = 1, .depth = 8, .mapType = 1, .mapLength = 2, .mapEntryBits = 24}, bgr(R)),
     EINVAL},
    {"IdCutShort", Bytes{40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1}, EINVAL},
};

INSTANTIATE_TEST_SUITE_P(Made, TargaRefused, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run-length packets of 128 copies of one 24-bit pixel.
Bytes longestRuns(std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        // Each four-byte packet decodes to 128 pixels. 40000 runs give 5,120,000 of the 9,000,000
        // pixels of a 3000 x 3000 image, about 57 percent, and 30000 runs give 3,840,000, about 43
        // percent.
        out.insert(out.end(), {0xff, 1, 2, 3});
    }
    return out;
}

class TargaClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(TargaClaims, AllocateOnlyWhatTheDataCanFill) {
    // The raw cases hold 1800 and 1200 of the 3000 rows, which is 60 and 40 percent of the pixels.
    // The 16383 x 16383 cases would take about a gigabyte at four bytes per pixel, while their
    // data fills at most 512 pixels.
    expectAllocationWithinData(decodeTarga, GetParam());
}

// 3000 x 3000 pixels take 36 MB decoded: shown while the data reaches half of them.
const ClaimCase kClaimCases[] = {
    {"RawHeaderOnly", targa({.width = 16383, .height = 16383}, {}), false},
    {"RawFewPixels", targa({.width = 16383, .height = 16383}, bgr(R)), false},
    {"RleFewRuns", targa({.type = 10, .width = 16383, .height = 16383}, longestRuns(4)), false},
    {"RawSixtyPercent", targa({.width = 3000, .height = 3000}, Bytes(3000 * 1800 * 3, 7)), true,
     3000, 3000},
    {"RawFortyPercent", targa({.width = 3000, .height = 3000}, Bytes(3000 * 1200 * 3, 7)), false},
    {"RleFiftySevenPercent", targa({.type = 10, .width = 3000, .height = 3000}, longestRuns(40000)),
     true, 3000, 3000},
    {"RleFortyThreePercent", targa({.type = 10, .width = 3000, .height = 3000}, longestRuns(30000)),
     false},
};

INSTANTIATE_TEST_SUITE_P(Made, TargaClaims, testing::ValuesIn(kClaimCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
