// Sun raster images made here byte by byte and written by ImageMagick, decoded by us and, where
// ImageMagick is installed, by ImageMagick itself.

#include "bytefixture.h"
#include "core/decoders/sunraster.h"
#include "decodedimage.h"
#include "decodermemory.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using namespace std::string_literals;

constexpr std::uint32_t standard = 1;
constexpr std::uint32_t old = 0;
constexpr std::uint32_t byteEncoded = 2;
constexpr std::uint32_t rgbOrder = 3;

// A file whose length field holds the data size, or 0 for the old type as such files have it.
std::string sunRaster(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                      std::uint32_t type, const std::string& data, const std::string& map = {},
                      std::uint32_t mapType = 1) {
    return bigEndian(0x59A66A95, 4) + bigEndian(width, 4) + bigEndian(height, 4) +
           bigEndian(depth, 4) + bigEndian(type == old ? 0 : data.size(), 4) + bigEndian(type, 4) +
           bigEndian(map.empty() ? 0 : mapType, 4) + bigEndian(map.size(), 4) + map + data;
}

// RGBA pixels written as 0xRRGGBBAA.
std::string rgba(const std::vector<std::uint32_t>& pixels) {
    std::string bytes;
    for (const std::uint32_t pixel : pixels) {
        bytes += bigEndian(pixel, 4);
    }
    return bytes;
}

constexpr std::uint32_t black = 0x000000ff;
constexpr std::uint32_t white = 0xffffffff;

struct MadeCase {
    const char* name;
    std::string file;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
    // ImageMagick 6 refuses what is cut short and old files without a length, and reads some
    // well-formed files otherwise: it takes 0x80 0x00 and the next byte for one 0x80, ends
    // byte-encoded data early, reads byte-encoded 24-bit pixels as RGB and indexes a 1-bit
    // image's map the wrong way round.
    bool imageMagickAgrees;
};

void PrintTo(const MadeCase& made, std::ostream* out) {
    *out << made.name;
}

const std::string redBlueMap = "\xff\x00"s + "\x00\x00"s + "\x00\xff"s;

const MadeCase madeCases[] = {
    // Rows of 3 pixels take 16 bits; padding bits, even set ones, are not drawn.
    {"Mono1BitOddWidth",
     sunRaster(3, 2, 1, standard, "\xa0\x00\x40\xff"s),
     3,
     2,
     {black, white, black, white, black, white},
     true},
    {"Mono1BitWithMap",
     sunRaster(2, 1, 1, standard, "\x40\x00"s, redBlueMap),
     2,
     1,
     {0xff0000ff, 0x0000ffff},
     false},
    {"Grey8WithoutMap",
     sunRaster(3, 1, 8, standard, "\x00\x80\xff\x00"s),
     3,
     1,
     {black, 0x808080ff, white},
     true},
    {"Palette8OddWidth",
     sunRaster(3, 2, 8, standard, "\x00\x01\x02\x07\x02\x02\x01\x07"s,
               "\x10\x20\x30\x40\x50\x60\x70\x80\x90"s),
     3,
     2,
     {0x104070ff, 0x205080ff, 0x306090ff, 0x306090ff, 0x306090ff, 0x205080ff},
     true},
    {"Bgr24Standard",
     sunRaster(1, 2, 24, standard, "\x01\x02\x03_\x04\x05\x06_"s),
     1,
     2,
     {0x030201ff, 0x060504ff},
     true},
    {"Bgr24OldWithoutLength",
     sunRaster(1, 2, 24, old, "\x01\x02\x03_\x04\x05\x06_"s),
     1,
     2,
     {0x030201ff, 0x060504ff},
     false},
    {"Rgb24", sunRaster(1, 1, 24, rgbOrder, "\x01\x02\x03_"s), 1, 1, {0x010203ff}, true},
    {"Xbgr32WithAlpha",
     sunRaster(2, 1, 32, standard, "\x80\x01\x02\x03\x40\x04\x05\x06"s),
     2,
     1,
     {0x03020180, 0x06050440},
     true},
    // A spare byte that is 0 everywhere is unused, not transparent.
    {"Xbgr32SpareByteUnused",
     sunRaster(1, 1, 32, standard, "\x00\x01\x02\x03"s),
     1,
     1,
     {0x030201ff},
     false},
    // A run of 5 fills row 0 with its padding and carries into row 1, then an escaped 0x80.
    {"ByteEncodedRunAcrossRows",
     sunRaster(3, 2, 8, byteEncoded, "\x80\x04\x11\x80\x00\x33\x00"s),
     3,
     2,
     {0x111111ff, 0x111111ff, 0x111111ff, 0x111111ff, 0x808080ff, 0x333333ff},
     false},
    {"ByteEncodedBgr24",
     sunRaster(2, 1, 24, byteEncoded, "\x01\x02\x03\x80\x02\x09"s),
     2,
     1,
     {0x030201ff, 0x090909ff},
     false},
    {"ByteEncodedRunPastTheEnd",
     sunRaster(1, 1, 8, byteEncoded, "\x80\xff\x55"s),
     1,
     1,
     {0x555555ff},
     true},
    // Cut short: the whole rows present, the rest opaque black.
    {"TruncatedRaw",
     sunRaster(2, 3, 8, standard, "\x20\x30\x40"s),
     2,
     3,
     {0x202020ff, 0x303030ff, black, black, black, black},
     false},
    {"TruncatedRun",
     sunRaster(2, 2, 8, byteEncoded, "\x80\x02\x44"s),
     2,
     2,
     {0x444444ff, 0x444444ff, black, black},
     false},
    {"TruncatedEscape",
     sunRaster(1, 2, 8, byteEncoded, "\x55\x00\x80"s),
     1,
     2,
     {0x555555ff, black},
     false},
    {"MapWithTooFewEntries",
     sunRaster(2, 1, 8, standard, "\x00\x05"s, "\x10\x20\x30"s),
     2,
     1,
     {0x102030ff, black},
     false},
};

class SunRasterMade : public testing::TestWithParam<MadeCase> {};

TEST_P(SunRasterMade, DecodesPixels) {
    const MadeCase& made = GetParam();
    const auto image = decodeSunRaster(asBytes(made.file));
    ASSERT_TRUE(image) << image.error().message;
    expectRgbaImage(*image, made.width, made.height, asBytes(rgba(made.pixels)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SunRasterMade, testing::ValuesIn(madeCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<MadeCase> casesImageMagickAgreesOn() {
    std::vector<MadeCase> cases;
    for (const MadeCase& made : madeCases) {
        if (made.imageMagickAgrees) {
            cases.push_back(made);
        }
    }
    return cases;
}

class SunRasterMadeForImageMagick : public NeedsImageMagick<testing::TestWithParam<MadeCase>> {};

TEST_P(SunRasterMadeForImageMagick, ImageMagickReadsItAlike) {
    TempFolder folder;
    EXPECT_EQ(imageMagickPixels(folder.put("made.ras", GetParam().file)), rgba(GetParam().pixels));
}

INSTANTIATE_TEST_SUITE_P(Cases, SunRasterMadeForImageMagick,
                         testing::ValuesIn(casesImageMagickAgreesOn()),
                         [](const auto& info) { return std::string(info.param.name); });

struct WrittenCase {
    const char* name;
    const char* arguments; // what convert draws and how it stores it
};

class SunRasterFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(SunRasterFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto file = folder.path() / "written.ras";
    ASSERT_EQ(writeWithImageMagick("-size 7x5 " + std::string(GetParam().arguments), file), 0);
    const auto image = decodeSunRaster(asBytes(readFile(file)));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(decodedBytes(*image), imageMagickPixels(file));
}

// Odd widths pad every row.
const WrittenCase writtenCases[] = {
    {"Rgb24", "gradient:red-blue"},
    {"Palette8", "gradient:red-blue -type Palette"},
    {"Grey", "gradient:black-white -type Grayscale"},
    {"Alpha32", "gradient:red-blue \\( -size 7x5 gradient:white-black \\) -alpha off -compose "
                "CopyOpacity -composite"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SunRasterFromImageMagick, testing::ValuesIn(writtenCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string file;
    int code;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.name;
}

const RefusedCase refusedCases[] = {
    {"Empty", "", EINVAL},
    {"HeaderCutShort", sunRaster(1, 1, 8, standard, "").substr(0, 31), EINVAL},
    {"WrongMagic", "\x59\xa6\x6a\x96"s + sunRaster(1, 1, 8, standard, "\x00\x00"s).substr(4),
     EINVAL},
    {"ZeroWidth", sunRaster(0, 1, 8, standard, "\x00\x00"s), EINVAL},
    {"ZeroHeight", sunRaster(1, 0, 8, standard, "\x00\x00"s), EINVAL},
    {"Depth4", sunRaster(1, 1, 4, standard, "\x00\x00"s), ENOTSUP},
    {"TiffType", sunRaster(1, 1, 8, 4, "\x00\x00"s), ENOTSUP},
    {"UnknownMapType", sunRaster(1, 1, 8, standard, "\x00\x00"s, "abc", 3), EINVAL},
    {"MapPastTheEnd", sunRaster(1, 1, 8, standard, "", "abc").substr(0, 34), EINVAL},
    {"MapNotWholeEntries", sunRaster(1, 1, 8, standard, "\x00\x00"s, "abcd"), EINVAL},
    // Refused before anything is allocated for it.
    {"OverOneGibibyte", sunRaster(16385, 16384, 8, standard, ""), EFBIG},
    {"HugeWidth", sunRaster(0xffffffff, 1, 8, standard, ""), EFBIG},
    {"SizeWrappingAt64Bits", sunRaster(0x80000000, 0x80000000, 8, standard, ""), EFBIG},
};

class SunRasterRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(SunRasterRefused, IsAnError) {
    expectRefused(decodeSunRaster(asBytes(GetParam().file)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, SunRasterRefused, testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte-encoded runs of 256 copies of one byte.
std::string longestRuns(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += "\x80\xff\x07"s;
    }
    return out;
}

class SunRasterClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(SunRasterClaims, AllocateOnlyWhatTheDataCanFill) {
    expectAllocationWithinData(decodeSunRaster, GetParam());
}

// 3000 x 3000 pixels take 36 MB decoded: shown while the data reaches half of them.
const ClaimCase claimCases[] = {
    {"HeaderOnly", bytesOf(sunRaster(16383, 16383, 8, standard, "")), false},
    {"FewRuns", bytesOf(sunRaster(16383, 16383, 8, byteEncoded, longestRuns(5))), false},
    // One row of a quarter of a gigabyte.
    {"WideRowFewBytes", bytesOf(sunRaster(1 << 26, 1, 32, standard, "abcd")), false},
    {"RunsFiftySevenPercent", bytesOf(sunRaster(3000, 3000, 8, byteEncoded, longestRuns(20000))),
     true, 3000, 3000},
    {"RunsFortyThreePercent", bytesOf(sunRaster(3000, 3000, 8, byteEncoded, longestRuns(15000))),
     false},
    {"PlainSixtyPercent",
     bytesOf(sunRaster(3000, 3000, 8, standard, std::string(3000 * 1800, 'x'))), true, 3000, 3000},
    {"PlainFortyPercent",
     bytesOf(sunRaster(3000, 3000, 8, standard, std::string(3000 * 1200, 'x'))), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SunRasterClaims, testing::ValuesIn(claimCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
