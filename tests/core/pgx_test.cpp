// PGX images made here byte by byte, written by ImageMagick and read by OpenJPEG, decoded by us
// and compared with what those tools make of them where they are installed.

#include "bytefixture.h"
#include "core/decoders/pgx.h"
#include "decodedimage.h"
#include "decodermemory.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using namespace std::string_literals;

std::string greyPixels(const std::vector<std::uint8_t>& greys) {
    std::string bytes;
    for (const std::uint8_t grey : greys) {
        bytes +=
            {static_cast<char>(grey), static_cast<char>(grey), static_cast<char>(grey), '\xff'};
    }
    return bytes;
}

struct MadeCase {
    const char* name;
    std::string file;
    int width;
    int height;
    std::vector<std::uint8_t> greys;
};

void PrintTo(const MadeCase& made, std::ostream* out) {
    *out << made.name;
}

// Greys are value * 255 / (2^depth - 1) rounded down; signed samples move up by 2^(depth - 1)
// first.
const MadeCase madeCases[] = {
    {"Unsigned8", "PG ML + 8 3 1\n\x00\x80\xff"s, 3, 1, {0, 128, 255}},
    {"UnsignedWithoutSign", "PG LM 8 2 1\n\x10\x20"s, 2, 1, {0x10, 0x20}},
    {"BigEndian12", "PG ML + 12 4 1\n\x00\x00\x08\x00\x0f\xff\x00\x10"s, 4, 1, {0, 127, 255, 0}},
    {"LittleEndian16", "PG LM + 16 2 1\n\x34\x12\xff\xff"s, 2, 1, {18, 255}},
    {"Depth1", "PG ML + 1 2 1\n\x00\x01"s, 2, 1, {0, 255}},
    {"Depth4", "PG ML + 4 3 1\n\x00\x07\x0f"s, 3, 1, {0, 119, 255}},
    {"Depth24InThreeBytes", "PG ML + 24 2 1\n\xff\xff\xff\x80\x00\x00"s, 2, 1, {255, 127}},
    {"Depth32", "PG LM + 32 2 1\n\xff\xff\xff\xff\x00\x00\x00\x80"s, 2, 1, {255, 127}},
    {"Signed8", "PG ML - 8 3 1\n\x80\xff\x7f"s, 3, 1, {0, 127, 255}},
    {"Signed12SignAgainstDepth", "PG ML -12 3 1\n\xf8\x00\x00\x00\x07\xff"s, 3, 1, {0, 127, 255}},
    {"SignedLittleEndian16", "PG LM - 16 2 1\n\x00\x80\xff\x7f"s, 2, 1, {0, 255}},
    // Values beyond the depth are clamped.
    {"OutOfRange12", "PG ML + 12 2 1\n\xff\xff\x10\x00"s, 2, 1, {255, 255}},
    {"SignedOutOfRange4", "PG ML - 4 2 1\n\x80\x7f"s, 2, 1, {0, 255}},
    {"TabsAndCrLf", "PG\tML\t+\t8\t1\t2 \r\n\x10\x20"s, 1, 2, {0x10, 0x20}},
    // Cut short: the whole rows present, the rest opaque black.
    {"Truncated", "PG ML + 16 2 3\n\xff\xff\xff\xff\x00"s, 2, 3, {255, 255, 0, 0, 0, 0}},
    {"NoData", "PG ML + 8 2 1\n"s, 2, 1, {0, 0}},
};

class PgxMade : public testing::TestWithParam<MadeCase> {};

TEST_P(PgxMade, DecodesGreys) {
    const MadeCase& made = GetParam();
    const auto image = decodePgx(asBytes(made.file));
    ASSERT_TRUE(image) << image.error().message;
    expectRgbaImage(*image, made.width, made.height, asBytes(greyPixels(made.greys)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PgxMade, testing::ValuesIn(madeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WrittenCase {
    const char* name;
    const char* arguments; // how convert stores its gradient
};

class PgxFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(PgxFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto file = folder.path() / "written.pgx";
    ASSERT_EQ(writeWithImageMagick(
                  "-size 7x5 gradient:black-white " + std::string(GetParam().arguments), file),
              0);
    const auto image = decodePgx(asBytes(readFile(file)));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(decodedBytes(*image), imageMagickPixels(file));
}

// ImageMagick packs samples of other depths, which PGX readers do not expect.
const WrittenCase writtenCases[] = {
    {"Depth8", "-depth 8"},
    {"Depth16", "-depth 16"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PgxFromImageMagick, testing::ValuesIn(writtenCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenJpegCase {
    const char* name;
    std::string file;
};

void PrintTo(const OpenJpegCase& made, std::ostream* out) {
    *out << made.name;
}

// OpenJPEG reads the file, codes it losslessly and writes the greys as a PGM file, which
// ImageMagick scales to 8 bits. Signed samples are left out: the tools change their depth.
const OpenJpegCase openJpegCases[] = {
    {"BigEndian12", "PG ML + 12 8 1\n\x00\x00\x00\x01\x07\xff\x08\x00\x0f\xff\x0a\xbc\x01\x23"
                    "\x00\x64"s},
    {"LittleEndian16", "PG LM + 16 4 2\n\x00\x00\xff\xff\x34\x12\x80\x80\x01\x00\x7f\x7f\x00\x01"
                       "\xfe\xff"s},
};

class PgxThroughOpenJpeg : public testing::TestWithParam<OpenJpegCase> {};

TEST_P(PgxThroughOpenJpeg, LooksAsOpenJpegReadsIt) {
    if (!haveCommand("opj_compress") || !haveCommand("opj_decompress") || !haveCommand("convert")) {
        GTEST_SKIP() << "OpenJPEG's tools (libopenjp2-tools) or ImageMagick are not installed";
    }
    TempFolder folder;
    const auto pgx = folder.put("made.pgx", GetParam().file);
    const auto j2k = folder.path() / "made.j2k";
    const auto pgm = folder.path() / "made.pgm";
    // One resolution level, as the default of six needs images of at least 32 pixels a side.
    ASSERT_EQ(std::system(("opj_compress -n 1 -i '" + pgx.string() + "' -o '" + j2k.string() +
                           "' >/dev/null && opj_decompress -i '" + j2k.string() + "' -o '" +
                           pgm.string() + "' >/dev/null")
                              .c_str()),
              0);
    const auto image = decodePgx(asBytes(GetParam().file));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(decodedBytes(*image), imageMagickPixels(pgm));
}

INSTANTIATE_TEST_SUITE_P(Cases, PgxThroughOpenJpeg, testing::ValuesIn(openJpegCases),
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
    {"NotPgx", "P5 1 1 255\n\x00"s, EINVAL},
    {"UnknownByteOrder", "PG MM + 8 1 1\n\x00"s, EINVAL},
    {"NoNewline", "PG ML + 8 1 1", EINVAL},
    {"HeightMissing", "PG ML + 8 1\n\x00"s, EINVAL},
    {"TextAfterHeight", "PG ML + 8 1 1 x\n\x00"s, EINVAL},
    {"NumberTooLong", "PG ML + 8 12345678901 1\n\x00"s, EINVAL},
    {"Depth0", "PG ML + 0 1 1\n\x00"s, EINVAL},
    {"Depth33", "PG ML + 33 1 1\n\x00\x00\x00\x00\x00"s, ENOTSUP},
    {"ZeroWidth", "PG ML + 8 0 1\n", EINVAL},
    {"ZeroHeight", "PG ML + 8 1 0\n", EINVAL},
    // Refused before anything is allocated for it.
    {"OverOneGibibyte", "PG ML + 8 16385 16384\n", EFBIG},
    {"HugeWidth", "PG ML + 8 4294967295 4294967295\n", EFBIG},
    {"SizeWrappingAt64Bits", "PG ML + 8 4294967296 4294967296\n", EFBIG},
};

class PgxRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PgxRefused, IsAnError) {
    expectRefused(decodePgx(asBytes(GetParam().file)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, PgxRefused, testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PgxClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(PgxClaims, AllocateOnlyWhatTheDataCanFill) {
    expectAllocationWithinData(decodePgx, GetParam());
}

// 3000 x 3000 pixels take 36 MB decoded: shown while the samples reach half of them.
const ClaimCase claimCases[] = {
    {"HeaderOnly", bytesOf("PG ML + 8 16383 16383\n"), false},
    {"FewSamples", bytesOf("PG LM + 16 16383 16383\n" + std::string(1000, '\x01')), false},
    {"SixtyPercent", bytesOf("PG ML + 8 3000 3000\n" + std::string(3000 * 1800, '\x01')), true,
     3000, 3000},
    {"FortyPercent", bytesOf("PG ML + 8 3000 3000\n" + std::string(3000 * 1200, '\x01')), false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PgxClaims, testing::ValuesIn(claimCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
