// Targa files written by ImageMagick, decoded by us and by ImageMagick itself; files made here
// decoded by us, by ImageMagick and by Pillow.

#include "bytefixture.h"
#include "core/decoders/targa.h"
#include "decodedimage.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

struct WrittenCase {
    const char* name;
    const char* arguments; // what convert draws and how it stores it
};

class TargaFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(TargaFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto tga = folder.path() / "written.tga";
    ASSERT_EQ(writeWithImageMagick("-seed 3 -size 7x5 " + std::string(GetParam().arguments), tga),
              0);
    const auto image = decodeTarga(asBytes(readFile(tga)));
    ASSERT_TRUE(image.ok()) << image.error().message;
    // ImageMagick reads rows in stored order and keeps the origin as an orientation tag.
    expectRgbaImage(*image, 7, 5, asBytes(imageMagickPixels(tga, "-auto-orient")));
}

const WrittenCase kWrittenCases[] = {
    {"TrueColour", "plasma: -depth 8"},
    {"TrueColourRle", "plasma: -depth 8 -compress RLE"},
    {"TopLeft", "plasma: -orient TopLeft"},
    {"TopRight", "plasma: -orient TopRight"},
    {"BottomRight", "plasma: -orient BottomRight"},
    {"Palette", "plasma: -type Palette"},
    {"PaletteRle", "plasma: -type Palette -compress RLE"},
    {"Grey", "plasma: -type Grayscale"},
    {"GreyRle", "plasma: -type Grayscale -compress RLE"},
    {"Alpha", "plasma: -alpha on -channel A -fx i/7 +channel"},
    {"AlphaRle", "plasma: -alpha on -channel A -fx i/7 +channel -compress RLE"},
    {"AlphaTopLeft", "plasma: -alpha on -channel A -fx j/5 +channel -orient TopLeft"},
    {"FlatRuns", "xc:teal -fill red -draw 'point 3,2' -compress RLE"},
};

INSTANTIATE_TEST_SUITE_P(Written, TargaFromImageMagick, testing::ValuesIn(kWrittenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The 32 levels of five bits as grey 16-bit values (ARRRRRGG GGGBBBBB), the attribute bit set
// on odd levels, little-endian.
std::string fiveBitLevels() {
    std::string out;
    for (unsigned v = 0; v < 32; ++v) {
        const unsigned value = (v & 1) << 15 | v << 10 | v << 5 | v;
        out += {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    }
    return out;
}

// An 18-byte header for 32 x 1 pixels: true colour or colour-mapped with 32 16-bit entries.
std::string header(unsigned type, unsigned depth, unsigned descriptor) {
    const bool mapped = type == 1 || type == 9;
    std::string out(18, '\0');
    out[1] = mapped ? 1 : 0;
    out[2] = static_cast<char>(type);
    out[5] = mapped ? 32 : 0;
    out[7] = mapped ? 16 : 0;
    out[12] = 32;
    out[14] = 1;
    out[16] = static_cast<char>(depth);
    out[17] = static_cast<char>(descriptor);
    return out;
}

std::string indexes() {
    std::string out;
    for (char i = 0; i < 32; ++i) {
        out += i;
    }
    return out;
}

// The colour channels, or the alpha channel, of RGBA bytes.
std::string channels(const std::string& rgba, bool alpha) {
    std::string out;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        out += alpha ? rgba.substr(i + 3, 1) : rgba.substr(i, 3);
    }
    return out;
}

struct SixteenBitCase {
    const char* name;
    std::string file;
    // Whether ImageMagick's alpha is the reference: Pillow ignores the attribute bit throughout,
    // ImageMagick in colour-map entries.
    bool alphaAsImageMagick;
};

class TargaSixteenBit : public NeedsPillowAndImageMagick<testing::TestWithParam<SixteenBitCase>> {};

TEST_P(TargaSixteenBit, LevelsAsPillowAndImageMagickReadThem) {
    TempFolder folder;
    const auto tga = folder.put("levels.tga", GetParam().file);
    const auto image = decodeTarga(asBytes(GetParam().file));
    ASSERT_TRUE(image.ok()) << image.error().message;
    const std::string ours = decodedBytes(*image);
    const std::string pillow = pillowPixels(tga);
    const std::string imageMagick = imageMagickPixels(tga);
    ASSERT_EQ(pillow.size(), ours.size());
    ASSERT_EQ(imageMagick.size(), ours.size());
    EXPECT_EQ(channels(ours, false), channels(pillow, false));
    EXPECT_EQ(channels(ours, false), channels(imageMagick, false));
    if (GetParam().alphaAsImageMagick) {
        EXPECT_EQ(channels(ours, true), channels(imageMagick, true));
    }
}

const SixteenBitCase kSixteenBitCases[] = {
    {"TrueColourWithAlphaBit", header(2, 16, 1) + fiveBitLevels(), true},
    {"TrueColourWithoutAlphaBit", header(2, 16, 0) + fiveBitLevels(), true},
    {"TrueColourRleWithAlphaBit", header(10, 16, 1) + "\x1f" + fiveBitLevels(), true},
    {"MapEntries", header(1, 8, 0) + fiveBitLevels() + indexes(), false},
};

INSTANTIATE_TEST_SUITE_P(Made, TargaSixteenBit, testing::ValuesIn(kSixteenBitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
