// TIFF pages decoded through libtiff, compared with ImageMagick's and Pillow's reading of files
// made at test time by ImageMagick, libtiff's tools and, for old-style JPEG, by the test itself.

#include "core/decoders/tiffimage.h"
#include "decodedimage.h"
#include "referencedecoder.h"
#include "tempfolder.h"
#include "tiffpatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    const char* name;
    // Shell commands run in the test's folder that write `name`.
    const char* commands;
    // How far a channel may be from ImageMagick's reading.
    int tolerance = 0;
};

// Pages ImageMagick reads right; each is compared with its RGBA reading, pixel for pixel.
// `p` is a 37 x 23 photo-like picture, `g` a 16-bit grey ramp over the full range.
const Fixture readByImageMagick[] = {
    // Deep samples, both byte orders, in strips and tiles, with the predictor.
    {"grey16be.tif", "convert g.png -depth 16 -define tiff:endian=msb grey16be.tif"},
    {"grey16le.tif", "convert g.png -depth 16 -define tiff:endian=lsb grey16le.tif"},
    {"grey16tiled.tif", "convert g.png -depth 16 g16.tif && tiffcp -t -w 16 -l 16 g16.tif "
                        "grey16tiled.tif"},
    {"grey16lzw.tif", "convert g.png -depth 16 -define tiff:endian=msb g16.tif && "
                      "tiffcp -c lzw:2 g16.tif grey16lzw.tif"},
    {"grey16white.tif", "convert g.png -depth 16 grey16white.tif && tiffset -s 262 0 "
                        "grey16white.tif"},
    {"grey16alpha.tif", "convert g.png -depth 16 -alpha on -channel A -fx 0.3 grey16alpha.tif"},
    {"rgb16be.tif", "convert p.png -depth 16 -define tiff:endian=msb rgb16be.tif"},
    {"rgb16le.tif", "convert p.png -depth 16 -define tiff:endian=lsb -compress zip rgb16le.tif"},
    {"rgba16.tif", "convert p.png -depth 16 -alpha on -channel A -fx 'i/w' rgba16.tif"},
    {"rgb12.tif", "convert p.png -depth 12 rgb12.tif"},
    {"rgb12lzw.tif", "convert p.png -depth 12 -compress lzw rgb12lzw.tif"},
    {"grey12ramp.tif", "convert ramp.pgm -depth 12 grey12ramp.tif"},
    {"grey4.tif", "convert p.png -colorspace gray -depth 4 grey4.tif"},
    // What the viewer has always read.
    {"rgb8lzw.tif", "convert p.png -depth 8 -compress lzw rgb8lzw.tif"},
    {"rgb8lzw2.tif", "convert p.png -depth 8 p8.tif && tiffcp -c lzw:2 p8.tif rgb8lzw2.tif"},
    {"rgb8planes.tif", "convert p.png -depth 8 -interlace plane rgb8planes.tif"},
    {"rgb8tiled.tif", "convert p.png -depth 8 p8.tif && tiffcp -t -w 16 -l 16 -c zip p8.tif "
                      "rgb8tiled.tif"},
    {"rgba8.tif", "convert p.png -depth 8 -alpha on -channel A -fx 'j/h' rgba8.tif"},
    {"palette.tif", "convert p.png -colors 50 -type palette palette.tif"},
    {"bilevel.tif", "convert p.png -monochrome bilevel.tif"},
    {"fax4.tif", "convert p.png -monochrome -compress group4 fax4.tif"},
    {"fax3.tif", "convert p.png -monochrome -compress fax fax3.tif"},
    {"packbits.tif", "convert p.png -depth 8 -compress rle packbits.tif"},
    {"bigtiff.tif", "convert p.png -depth 8 -compress lzw TIFF64:bigtiff.tif"},
    {"jpeg.tif", "convert p.png -depth 8 p8.tif && tiffcp -c jpeg p8.tif jpeg.tif"},
    {"jpegrgb.tif", "convert p.png -depth 8 p8.tif && tiffcp -c jpeg:r p8.tif jpegrgb.tif"},
    // libtiff's integer conversion of CMYK rounds otherwise than ImageMagick's.
    {"cmyk.tif", "convert p.png -colorspace cmyk -depth 8 cmyk.tif", 1},
};

// The largest difference of a channel between the decoded pixels and a reference's.
int largestDifference(const std::vector<std::uint8_t>& decoded, const std::string& reference) {
    int largest = 0;
    for (std::size_t at = 0; at < std::min(decoded.size(), reference.size()); ++at)
        largest = std::max(largest,
                           std::abs(static_cast<std::uint8_t>(reference[at]) - int{decoded[at]}));
    return largest;
}

class TiffImageTest : public NeedsImageMagick<> {
protected:
    void SetUp() override {
        NeedsImageMagick::SetUp();
        if (IsSkipped())
            return;
        if (!haveCommand("tiffcp") || !haveCommand("tiffset"))
            GTEST_SKIP() << "libtiff's tools are not installed";
        // A PGM holding every 12-bit value once.
        std::string ramp = "P5 64 64 4095\n";
        for (int value = 0; value < 4096; ++value)
            ramp += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
        m_folder.put("ramp.pgm", ramp);
        ASSERT_TRUE(runIn(m_folder.path(), "convert -size 37x23 plasma:fractal -depth 8 p.png && "
                                           "convert -size 37x23 gradient:black-white -depth 16 "
                                           "g.png"));
    }

    fs::path make(const Fixture& fixture) {
        EXPECT_TRUE(runIn(m_folder.path(), fixture.commands)) << fixture.commands;
        return m_folder.path() / fixture.name;
    }

    TempFolder m_folder;
};

TEST_F(TiffImageTest, PagesOfEveryDepthAndLayoutHaveImageMagicksPixels) {
    for (const Fixture& fixture : readByImageMagick) {
        const fs::path file = make(fixture);
        const TiffImage decoded = decodeTiffFile(file, 0);
        ASSERT_TRUE(decoded.page.ok()) << fixture.name << ": " << decoded.page.error().message;
        EXPECT_EQ(decoded.pageCount, 1) << fixture.name;
        EXPECT_EQ(decoded.page->format, RasterImage::Format::Rgba32) << fixture.name;
        const std::string expected = imageMagickPixels(file);
        ASSERT_EQ(expected.size(), decoded.page->bytes.size()) << fixture.name;
        EXPECT_LE(largestDifference(decoded.page->bytes, expected), fixture.tolerance)
            << fixture.name;
    }
}

TEST_F(TiffImageTest, BytesInMemoryDecodeAsTheFileDoes) {
    const fs::path file = make({"rgb12.tif", "convert p.png -depth 12 rgb12.tif"});
    const std::string bytes = readFile(file);
    const TiffImage fromFile = decodeTiffFile(file, 0);
    const TiffImage fromBytes = decodeTiff(asBytes(bytes), 0);
    ASSERT_TRUE(fromFile.page.ok());
    ASSERT_TRUE(fromBytes.page.ok());
    EXPECT_EQ(fromBytes.page->bytes, fromFile.page->bytes);
    EXPECT_EQ(fromBytes.pageCount, 1);
}

TEST_F(TiffImageTest, ResolutionBecomesPixelsPerMetre) {
    const fs::path file =
        make({"dpi.tif", "convert p.png -units PixelsPerInch -density 300x150 dpi.tif"});
    const TiffImage decoded = decodeTiffFile(file, 0);
    ASSERT_TRUE(decoded.page.ok());
    EXPECT_EQ(decoded.page->xppm, 11811);
    EXPECT_EQ(decoded.page->yppm, 5906);
}

// Every page of a multi-page file; a page that cannot be read still leaves the count.
TEST_F(TiffImageTest, PagesAreCountedAlsoWhenOneCannotBeRead) {
    const fs::path file =
        make({"pages.tif", "convert -size 8x6 xc:red xc:lime -depth 16 xc:blue pages.tif"});
    for (int page = 0; page < 3; ++page) {
        const TiffImage decoded = decodeTiffFile(file, page);
        ASSERT_TRUE(decoded.page.ok()) << page;
        EXPECT_EQ(decoded.pageCount, 3);
        EXPECT_TRUE(decodedBytes(*decoded.page) ==
                    imageMagickPixels(file.string() + "[" + std::to_string(page) + "]"))
            << page;
    }
    const TiffImage missing = decodeTiffFile(file, 3);
    expectRefused(missing.page, ERANGE);
    EXPECT_NE(missing.page.error().message.find("no page 4"), std::string::npos);
    EXPECT_EQ(missing.pageCount, 3);

    // The second page's strip lies past the end of the file.
    std::string bytes = readFile(file);
    ASSERT_TRUE(setTiffTagValue(bytes, 1, 273, 4000000));
    const fs::path brokenFile = m_folder.put("broken.tif", bytes);
    const TiffImage broken = decodeTiffFile(brokenFile, 1);
    expectRefused(broken.page, EINVAL);
    EXPECT_EQ(broken.pageCount, 3);
    EXPECT_TRUE(decodeTiffFile(brokenFile, 2).page.ok());
}

// Floating-point samples are left to another reader, which the error code tells.
TEST_F(TiffImageTest, FloatingPointSamplesAreNotSupported) {
    const fs::path file = make({"float.tif", "convert p.png -define quantum:format=floating-point "
                                             "-depth 32 float.tif"});
    expectRefused(decodeTiffFile(file, 0).page, ENOTSUP);
}

// Cut short or overwritten anywhere, a page either fails or decodes at its size; nothing
// crashes, hangs or writes to the standard error stream.
TEST_F(TiffImageTest, DamagedFilesFailOrDecodeQuietly) {
    for (const Fixture& fixture : readByImageMagick) {
        const std::string bytes = readFile(make(fixture));
        for (int cut = 1; cut < 16; ++cut) {
            std::string broken = bytes;
            const std::size_t at = bytes.size() * cut / 16;
            if (cut % 2 == 0)
                broken.resize(at);
            else
                broken.replace(at, 4, "\xff\xff\xff\x7f");
            testing::internal::CaptureStderr();
            const TiffImage decoded = decodeTiff(asBytes(broken), 0);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << fixture.name << " " << cut;
            if (decoded.page.ok()) {
                EXPECT_GT(decoded.page->width, 0);
                EXPECT_EQ(decoded.page->bytes.size(),
                          decoded.page->stride * static_cast<std::size_t>(decoded.page->height));
            } else {
                EXPECT_FALSE(decoded.page.error().message.empty()) << fixture.name << " " << cut;
            }
        }
    }
}

// A little-endian TIFF header and one directory, 16 tags at most, for the tests that build
// their files by hand.
class TiffWriter {
public:
    void tag(std::uint16_t id, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        m_tags.push_back({id, type, count, value});
    }

    // The header, `data` at offset 8 and the directory after it.
    std::string write(const std::string& data) const {
        std::string out = "II*";
        out += '\0';
        const std::uint32_t directory = 8 + static_cast<std::uint32_t>(data.size() + 1) / 2 * 2;
        little(out, directory, 4);
        out += data;
        if (data.size() % 2 != 0)
            out += '\0';
        little(out, m_tags.size(), 2);
        for (const Tag& entry : m_tags) {
            little(out, entry.id, 2);
            little(out, entry.type, 2);
            little(out, entry.count, 4);
            little(out, entry.value, 4);
        }
        little(out, 0, 4);
        return out;
    }

private:
    struct Tag {
        std::uint16_t id;
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t value;
    };

    static void little(std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>(value >> (8 * i));
    }

    std::vector<Tag> m_tags;
};

constexpr std::uint16_t Short = 3;
constexpr std::uint16_t Long = 4;

// A baseline JPEG wrapped as an old-style JPEG page: the whole JPEG stream is the page's
// interchange format and its one strip, colours in YCbCr with the JPEG's subsampling.
std::string oldStyleJpeg(const std::string& jpeg, int width, int height, int subsampling) {
    TiffWriter tiff;
    const auto length = static_cast<std::uint32_t>(jpeg.size());
    tiff.tag(256, Short, 1, width);
    tiff.tag(257, Short, 1, height);
    tiff.tag(258, Short, 1, 8);
    tiff.tag(259, Short, 1, 6);
    tiff.tag(262, Short, 1, 6);
    tiff.tag(273, Long, 1, 8);
    tiff.tag(277, Short, 1, 3);
    tiff.tag(278, Short, 1, height);
    tiff.tag(279, Long, 1, length);
    tiff.tag(512, Short, 1, 1);
    tiff.tag(513, Long, 1, 8);
    tiff.tag(514, Long, 1, length);
    tiff.tag(530, Short, 2, subsampling | subsampling << 16);
    return tiff.write(jpeg);
}

// Pillow's RGB reading of a file; empty when Pillow is missing.
std::string pillowPixels(const fs::path& file) {
    return commandOutput("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                         "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA')"
                         ".tobytes())\" '" +
                         file.string() + "' 2>/dev/null");
}

class TiffOldStyleJpegTest : public NeedsImageMagick<> {
protected:
    TempFolder m_folder;
};

// ImageMagick reads old-style JPEG pages with wrong colours, so the references are the JPEG
// stream itself, decoded alone, and Pillow's reading of the page.
TEST_F(TiffOldStyleJpegTest, PagesShowTheColoursOfTheirJpeg) {
    for (const int subsampling : {1, 2}) {
        SCOPED_TRACE(subsampling);
        const std::string sampling =
            std::to_string(subsampling) + "x" + std::to_string(subsampling);
        ASSERT_TRUE(runIn(m_folder.path(), "convert -seed 1 -size 50x37 plasma:fractal -quality 90 "
                                           "-sampling-factor " +
                                               sampling + " photo.jpg"));
        const fs::path file = m_folder.put(
            "old.tif", oldStyleJpeg(readFile(m_folder.path() / "photo.jpg"), 50, 37, subsampling));
        testing::internal::CaptureStderr();
        const TiffImage decoded = decodeTiffFile(file, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(decoded.page.ok()) << decoded.page.error().message;
        EXPECT_EQ(decoded.page->width, 50);
        EXPECT_EQ(decoded.page->height, 37);
        // Pillow is optional: where it is missing only the JPEG is compared.
        const std::string pillow = pillowPixels(file);
        if (!pillow.empty()) {
            EXPECT_TRUE(decodedBytes(*decoded.page) == pillow);
        }
        const std::string jpeg = imageMagickPixels(m_folder.path() / "photo.jpg");
        ASSERT_EQ(jpeg.size(), decoded.page->bytes.size());
        // Without subsampling the colours are the JPEG's up to the rounding of the YCbCr
        // conversion. With it they differ by how the colour planes are scaled up: libtiff repeats
        // each colour sample where libjpeg interpolates, up to about 40 levels at a sharp colour
        // edge of a plasma picture. ImageMagick's reading of the page is off by up to 255.
        EXPECT_LE(largestDifference(decoded.page->bytes, jpeg), subsampling == 1 ? 1 : 48);
    }
}

TEST(TiffImageLimits, HugeMissingAndForeignFilesAreRefused) {
    TempFolder folder;
    // 60000 x 60000 grey pixels, whose data the file does not hold.
    TiffWriter huge;
    huge.tag(256, Long, 1, 60000);
    huge.tag(257, Long, 1, 60000);
    huge.tag(258, Short, 1, 8);
    huge.tag(259, Short, 1, 1);
    huge.tag(262, Short, 1, 1);
    huge.tag(273, Long, 1, 8);
    huge.tag(278, Long, 1, 60000);
    huge.tag(279, Long, 1, 4);
    const std::string hugeFile = huge.write("abcd");
    expectRefused(decodeTiff(asBytes(hugeFile), 0).page, EFBIG);
    expectRefused(decodeTiffFile(folder.put("huge.tif", hugeFile), 0).page, EFBIG);
    // The same page within a smaller limit than the default.
    expectRefused(decodeTiff(asBytes(hugeFile), 0, 1000).page, EFBIG);

    const TiffImage missing = decodeTiffFile(folder.path() / "missing.tif", 0);
    expectRefused(missing.page, ENOENT);
    EXPECT_EQ(missing.pageCount, 0);
    const TiffImage foreign = decodeTiffFile(folder.put("notes.tif", "plain text"), 0);
    expectRefused(foreign.page, EINVAL);
    EXPECT_EQ(foreign.pageCount, 0);
    expectRefused(decodeTiffFile(folder.path(), 0).page, EISDIR);
    // A named pipe nobody writes to is refused, not waited on.
    const fs::path pipe = folder.path() / "pipe.tif";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    expectRefused(decodeTiffFile(pipe, 0).page, EINVAL);
}

} // namespace
} // namespace lumetra
