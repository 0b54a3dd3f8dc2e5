// PCX files made byte by byte for the layouts ImageMagick does not write.

#include "bytefixture.h"
#include "core/decoders/pcx.h"
#include "decodedimage.h"
#include "decodermemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace lumetra {
namespace {

struct Header {
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;
    std::uint8_t bits = 8;
    std::uint16_t xMin = 0;
    std::uint16_t yMin = 0;
    std::uint16_t xMax = 0;
    std::uint16_t yMax = 0;
    std::uint16_t dpi = 0;
    std::uint8_t planes = 1;
    std::uint16_t bytesPerLine = 1;
    Bytes palette = {}; // up to 16 RGB triples
};

Bytes pcx(const Header& h, const Bytes& rest) {
    Bytes out(128, 0);
    out[0] = 0x0a;
    out[1] = h.version;
    out[2] = h.encoding;
    out[3] = h.bits;
    putLittleEndian16(out, 4, h.xMin);
    putLittleEndian16(out, 6, h.yMin);
    putLittleEndian16(out, 8, h.xMax);
    putLittleEndian16(out, 10, h.yMax);
    putLittleEndian16(out, 12, h.dpi);
    putLittleEndian16(out, 14, h.dpi);
    std::copy(h.palette.begin(), h.palette.end(), out.begin() + 16);
    out[65] = h.planes;
    putLittleEndian16(out, 66, h.bytesPerLine);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// The trailing 256-colour palette: entry i is (i, 255 - i, 7).
Bytes endPalette() {
    Bytes out = {0x0c};
    for (int i = 0; i < 256; ++i) {
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
    return out;
}

Bytes grey(std::initializer_list<std::uint8_t> levels) {
    Bytes out;
    for (std::uint8_t level : levels) {
        out.insert(out.end(), {level, level, level, 255});
    }
    return out;
}

// Header palette entries 0 to 3 red, green, blue, white; the rest black.
const Bytes kFourColours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

struct DecodeCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Bytes expected;
};

class PcxDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PcxDecode, GivesThePixels) {
    const auto image = decodePcx(GetParam().file);
    ASSERT_TRUE(image.ok()) << image.error().message;
    expectRgbaImage(*image, GetParam().width, GetParam().height, GetParam().expected);
}

const DecodeCase kDecodeCases[] = {
    // Without the trailing palette 8-bit indexes are grey levels. Lines of 3 pixels padded to
    // 4 bytes; a run of 5 crosses from the first line (and its padding) into the second.
    {"RunCrossesLine", pcx({.xMax = 2, .yMax = 1, .bytesPerLine = 4}, {10, 0xc5, 20, 30, 0}), 3, 2,
     grey({10, 20, 20, 20, 20, 30})},
    {"EndPalette", pcx({.xMax = 2, .bytesPerLine = 3}, cat({{0xc2, 1, 100}, endPalette()})), 3, 1,
     cat({{1, 254, 7, 255}, {1, 254, 7, 255}, {100, 155, 7, 255}})},
    // Each line holds all planes in turn; a run crosses from the red plane into green.
    {"RgbPlanesRunCrossesPlane",
     pcx({.xMax = 1, .planes = 3, .bytesPerLine = 2}, {0xc3, 255, 0, 0xc2, 0}), 2, 1,
     cat({{255, 255, 0, 255}, {255, 0, 0, 255}})},
    {"RgbaPlanes", pcx({.xMax = 0, .planes = 4, .bytesPerLine = 1}, {1, 2, 3, 4}), 1, 1,
     cat({{1, 2, 3, 4}})},
    {"Uncompressed", pcx({.encoding = 0, .xMax = 1, .bytesPerLine = 2}, {0xc5, 7}), 2, 1,
     grey({0xc5, 7})},
    // The window's corner is not at zero: only its size matters.
    {"WindowOffset",
     pcx({.xMin = 10, .yMin = 20, .xMax = 11, .yMax = 20, .bytesPerLine = 2}, {3, 4}), 2, 1,
     grey({3, 4})},
    // Monochrome with an empty header palette is black on white.
    {"Monochrome", pcx({.bits = 1, .xMax = 9, .bytesPerLine = 2}, {0xa5, 0x40}), 10, 1,
     cat({W, K, W, K, K, W, K, W, K, W})},
    {"MonochromeVersionThree",
     pcx({.version = 3, .bits = 1, .xMax = 1, .palette = kFourColours}, {0x40}), 2, 1, cat({K, W})},
    {"MonochromePalette", pcx({.bits = 1, .xMax = 1, .palette = kFourColours}, {0x40}), 2, 1,
     cat({R, G})},
    // Only an empty palette falls back to black and white; one colour twice is that colour.
    {"MonochromeOneColourPalette",
     pcx({.bits = 1, .xMax = 1, .palette = {0, 0, 255, 0, 0, 255}}, {0x40}), 2, 1, cat({B, B})},
    // Four planes of one bit: plane 0 is the lowest bit of the index.
    {"SixteenColourPlanes",
     pcx({.bits = 1, .xMax = 3, .planes = 4, .bytesPerLine = 1, .palette = kFourColours},
         {0x50, 0x30, 0x00, 0x80}),
     4, 1, cat({K, G, B, W})},
    {"TwoBitPacked",
     pcx({.bits = 2, .xMax = 4, .bytesPerLine = 2, .palette = kFourColours}, {0x1b, 0x40}), 5, 1,
     cat({R, G, B, W, G})},
    {"FourBitPacked",
     pcx({.bits = 4, .xMax = 2, .bytesPerLine = 2, .palette = kFourColours}, {0x32, 0x10}), 3, 1,
     cat({W, B, G})},
    // Version 3 means the standard EGA colours whatever the header palette holds.
    {"VersionThreeEga",
     pcx({.version = 3, .bits = 4, .xMax = 3, .bytesPerLine = 2, .palette = kFourColours},
         {0x16, 0x9f}),
     4, 1, cat({{0, 0, 0xaa, 255}, {0xaa, 0x55, 0, 255}, {0x55, 0x55, 0xff, 255}, W})},
    // Cut short: complete lines are shown, the rest stays opaque black.
    {"Truncated", pcx({.xMax = 1, .yMax = 2, .bytesPerLine = 2}, {1, 2, 3}), 2, 3,
     cat({grey({1, 2}), K, K, K, K})},
    {"TruncatedInRun", pcx({.xMax = 1, .yMax = 1, .bytesPerLine = 2}, {1, 2, 0xc5}), 2, 2,
     cat({grey({1, 2}), K, K})},
    {"TruncatedBeforeEndPalette",
     pcx({.xMax = 1, .yMax = 1, .bytesPerLine = 2}, cat({{0xc3, 9}, endPalette()})), 2, 2,
     cat({{9, 246, 7, 255}, {9, 246, 7, 255}, K, K})},
};

INSTANTIATE_TEST_SUITE_P(Made, PcxDecode, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PcxResolution, DotsPerInchBecomePixelsPerMetre) {
    const auto image = decodePcx(pcx({.dpi = 72}, {0}));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->xppm, 2835);
    EXPECT_EQ(image->yppm, 2835);
    const auto unknown = decodePcx(pcx({}, {0}));
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown->xppm, 0);
    EXPECT_EQ(unknown->yppm, 0);
}

struct RefusedCase {
    const char* name;
    Bytes file;
    int code;
};

class PcxRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PcxRefused, IsAnError) {
    expectRefused(decodePcx(GetParam().file), GetParam().code);
}

Bytes withByte(Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
}

Bytes resized(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

const RefusedCase kRefusedCases[] = {
    {"Empty", {}, EINVAL},
    {"HeaderCutShort", resized(pcx({}, {}), 127), EINVAL},
    {"NotZsoft", withByte(pcx({}, {0}), 0, 0x0b), EINVAL},
    {"VersionOne", pcx({.version = 1}, {0}), EINVAL},
    {"EncodingTwo", pcx({.encoding = 2}, {0}), EINVAL},
    {"RightBeforeLeft", pcx({.xMin = 5, .xMax = 4}, {0}), EINVAL},
    {"BottomAboveTop", pcx({.yMin = 1, .yMax = 0}, {0}), EINVAL},
    {"Huge", pcx({.xMax = 65535, .yMax = 65535, .bytesPerLine = 65535}, {0}), EFBIG},
    {"EightBitsTwoPlanes", pcx({.planes = 2}, {0, 0}), EINVAL},
    {"TwoBitsTwoPlanes", pcx({.bits = 2, .planes = 2}, {0, 0}), EINVAL},
    {"OneBitFivePlanes", pcx({.bits = 1, .planes = 5}, {0}), EINVAL},
    {"LinesTooShort", pcx({.xMax = 2, .bytesPerLine = 2}, {0, 0}), EINVAL},
    {"NoLineBytes", pcx({.bytesPerLine = 0}, {0}), EINVAL},
};

INSTANTIATE_TEST_SUITE_P(Made, PcxRefused, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs of 63 bytes of one value.
Bytes longestRuns(std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        out.insert(out.end(), {0xff, 9});
    }
    return out;
}

// Grey with lines as long as the image is wide.
Header squareGrey(std::uint16_t side, std::uint8_t encoding = 1) {
    const auto last = static_cast<std::uint16_t>(side - 1);
    return {.encoding = encoding, .xMax = last, .yMax = last, .bytesPerLine = side};
}

class PcxClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(PcxClaims, AllocateOnlyWhatTheDataCanFill) {
    expectAllocationWithinData(decodePcx, GetParam());
}

// 3000 x 3000 pixels take 36 MB decoded: shown while the data reaches half of them.
const ClaimCase kClaimCases[] = {
    {"HeaderOnly", pcx(squareGrey(16383), {}), false},
    {"FewRuns", pcx(squareGrey(16383), longestRuns(3)), false},
    {"FewRunsBeforeEndPalette", pcx(squareGrey(16383), cat({longestRuns(3), endPalette()})), false},
    {"RawFewBytes", pcx(squareGrey(16383, 0), Bytes(100, 1)), false},
    {"RunsFiftySixPercent", pcx(squareGrey(3000), longestRuns(80000)), true, 3000, 3000},
    {"RunsFortyTwoPercent", pcx(squareGrey(3000), longestRuns(60000)), false},
    {"RawSixtyPercent", pcx(squareGrey(3000, 0), Bytes(3000 * 1800, 1)), true, 3000, 3000},
    {"RawFortyPercent", pcx(squareGrey(3000, 0), Bytes(3000 * 1200, 1)), false},
};

INSTANTIATE_TEST_SUITE_P(Made, PcxClaims, testing::ValuesIn(kClaimCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
