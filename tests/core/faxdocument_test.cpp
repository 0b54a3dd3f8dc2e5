// Fax documents: class F TIFF in each CCITT coding, raw G3 cut out of such a TIFF, DCX built
// from PCX pages, and files that are none of these. Pixels are compared with ImageMagick's
// reading of the pages the fixtures were drawn from.

#include "core/decoders/dcx.h"
#include "core/decoders/faxdocument.h"
#include "core/decoders/rawg3.h"
#include "faxfixture.h"
#include "nonregularfiles.h"
#include "tempfolder.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <tiffio.h>

namespace lumetra {
namespace {

using faxfixture::Box;

class FaxDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!faxfixture::toolsPresent())
            GTEST_SKIP() << "ImageMagick and libtiff's tools write the faxes";
    }

    // The page's rows without their padding, as PBM holds them.
    static std::vector<unsigned char> unpadded(const FaxPage& page) {
        const std::size_t rowBytes = (page.width + 7) / 8;
        std::vector<unsigned char> rows;
        for (int y = 0; y < page.height; ++y)
            rows.insert(rows.end(), page.bytes.begin() + y * page.stride,
                        page.bytes.begin() + y * page.stride + rowBytes);
        return rows;
    }

    void expectImageMagicksPixels(const FaxPage& page, const std::filesystem::path& file,
                                  int index) {
        int width = 0;
        int height = 0;
        const auto expected = faxfixture::pbmRows(file, index, width, height);
        ASSERT_FALSE(expected.empty()) << file;
        EXPECT_EQ(page.pixels, FaxPage::Pixels::Bilevel);
        EXPECT_EQ(page.width, width);
        EXPECT_EQ(page.height, height);
        EXPECT_TRUE(unpadded(page) == expected) << file << " page " << index;
    }

    TempFolder m_folder;
};

// Each resolution is drawn once as an uncompressed two-page TIFF, then recompressed with each
// coding. The second box reaches column 1727 and the last row, so the page's right and bottom
// edges are covered. Example: ydpi 98 gives 1100 rows, so that box ends at row 1099.
TEST_F(FaxDocumentTest, CcittPagesDecodeWithTheirResolution) {
    for (const int ydpi : {98, 196}) {
        const int rows = ydpi == 98 ? 1100 : 2200;
        ASSERT_TRUE(faxfixture::makeFaxTiff(m_folder.path(), "plain.tif", "none", ydpi, rows,
                                            {{100, 50, 499, 299}, {1000, 600, 1727, rows - 1}}));
        int width = 0;
        int height = 0;
        // Both calls write the same width and height. Both pages share one size, so checking the
        // height once after them is enough.
        const std::vector<unsigned char> expected[] = {
            faxfixture::pbmRows(m_folder.path() / "plain.tif", 0, width, height),
            faxfixture::pbmRows(m_folder.path() / "plain.tif", 1, width, height)};
        ASSERT_EQ(height, rows);
        for (const char* compression : {"g3", "g3:2d", "g4"}) {
            const std::string what = std::string(compression) + " at " + std::to_string(ydpi);
            // fax.tif is overwritten on each pass, so the document opened below always holds the
            // coding named in `what`.
            ASSERT_TRUE(faxfixture::run(m_folder.path(), std::string("tiffcp -c ") + compression +
                                                             " plain.tif fax.tif"));
            Result<FaxDocument> document = FaxDocument::open(m_folder.path() / "fax.tif");
            ASSERT_TRUE(document) << what << ": " << document.error().message;
            EXPECT_EQ(document->pageCount(), 2) << what;
            // The second page first: pages are read in any order.
            for (const int index : {1, 0}) {
                Result<FaxPage> page = document.value().page(index);
                ASSERT_TRUE(page) << what << ": " << page.error().message;
                EXPECT_EQ(page->pixels, FaxPage::Pixels::Bilevel);
                EXPECT_EQ(page->width, 1728);
                EXPECT_EQ(page->height, rows);
                EXPECT_EQ(page->xdpi, 204) << what;
                EXPECT_EQ(page->ydpi, ydpi) << what;
                EXPECT_TRUE(unpadded(*page) == expected[index]) << what << " page " << index;
            }
            // With two pages, index 2 is the first one past the end, and it must fail with ERANGE
            // rather than yield a page.
            const Result<FaxPage> beyond = document.value().page(2);
            ASSERT_FALSE(beyond);
            EXPECT_EQ(beyond.error().code, ERANGE);
        }
    }
}

// Grey and colour TIFF pages come through the picture viewer's TIFF reading.
TEST_F(FaxDocumentTest, OtherTiffPagesComeAsRgba) {
    // A 30 x 20 LZW page in plain red at 100 dpi. It is neither bilevel nor CCITT coded.
    ASSERT_TRUE(faxfixture::run(m_folder.path(), "convert -size 30x20 xc:red -density 100 "
                                                 "-units PixelsPerInch -compress lzw red.tif"));
    Result<FaxDocument> document = FaxDocument::open(m_folder.path() / "red.tif");
    ASSERT_TRUE(document) << document.error().message;
    Result<FaxPage> page = document.value().page(0);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->pixels, FaxPage::Pixels::Rgba32);
    EXPECT_EQ(page->width, 30);
    EXPECT_EQ(page->height, 20);
    EXPECT_EQ(page->xdpi, 100);
    // The first pixel's first two bytes are its red and green: 255 and 0 for pure red.
    EXPECT_EQ(page->bytes[0], 255);
    EXPECT_EQ(page->bytes[1], 0);
}

// Raw G3 as a modem gives it: the strip of a one-strip class F TIFF, without the TIFF. Each
// coding, bit order and height is found from the data alone.
TEST_F(FaxDocumentTest, RawG3IsReadAsFax2tiffReadsIt) {
    // The four cases cover both bit orders, 1D and 2D coding, with and without fill bits, and both
    // heights. The decoder has no TIFF tags to tell it any of these.
    const struct {
        const char* options;
        int rows;
        int ydpi; // as guessed from the height
    } cases[] = {
        {"-c g3 -f lsb2msb", 1100, 98},
        {"-c g3:2d -f lsb2msb", 1100, 98},
        {"-c g3:fill -f msb2lsb", 1100, 98},
        {"-c g3:2d:fill -f msb2lsb", 2200, 196},
    };
    for (const auto& c : cases) {
        // One million rows per strip puts the whole page in one strip. The check below depends on
        // that, since only strip 0 is cut out.
        const std::string tiffcp = std::string(c.options) + " -r 1000000";
        ASSERT_TRUE(faxfixture::makeFaxTiff(m_folder.path(), "strip.tif", "none", c.ydpi, c.rows,
                                            {{300, 20, 900, 700}}));
        ASSERT_TRUE(faxfixture::run(m_folder.path(), "tiffcp " + tiffcp + " strip.tif g3.tif"));
        TIFF* tif = TIFFOpen((m_folder.path() / "g3.tif").c_str(), "r");
        ASSERT_NE(tif, nullptr);
        ASSERT_EQ(TIFFNumberOfStrips(tif), 1u);
        // The raw strip size and read give the coded bytes as stored, with no decoding by libtiff.
        std::vector<unsigned char> raw(TIFFRawStripSize(tif, 0));
        ASSERT_EQ(TIFFReadRawStrip(tif, 0, raw.data(), tmsize_t(raw.size())), tmsize_t(raw.size()));
        TIFFClose(tif);
        // page.g3 holds only the strip's bytes, so everything the document learns comes from the
        // coded data itself.
        const auto file = m_folder.put("page.g3", std::string(raw.begin(), raw.end()));

        Result<FaxDocument> document = FaxDocument::open(file);
        ASSERT_TRUE(document) << c.options << ": " << document.error().message;
        EXPECT_EQ(document->pageCount(), 1);
        Result<FaxPage> page = document.value().page(0);
        ASSERT_TRUE(page) << c.options;
        EXPECT_EQ(page->xdpi, 204);
        EXPECT_EQ(page->ydpi, c.ydpi) << c.options;
        // The pixels are compared with the uncompressed strip.tif the strip was made from.
        expectImageMagicksPixels(*page, m_folder.path() / "strip.tif", 0);
    }
}

// efax's own raw G3, as it hands received faxes over.
TEST_F(FaxDocumentTest, RawG3FromEfixIsRead) {
    // The test is skipped rather than failed when efix is not on the PATH.
    if (std::system("command -v efix >/dev/null") != 0)
        GTEST_SKIP() << "efax's efix writes the fax";
    // A 1728 x 1100 page with one black box, written by efix as raw fax data. The 1100 rows are
    // why 98 dpi is expected below.
    ASSERT_TRUE(faxfixture::run(m_folder.path(),
                                "convert -size 1728x1100 xc:white -fill black -draw 'rectangle "
                                "100,50 499,299' page.pbm && efix -i pbm -o fax -n page.g3 "
                                "page.pbm 2>/dev/null"));
    Result<FaxDocument> document = FaxDocument::open(m_folder.path() / "page.g3");
    ASSERT_TRUE(document) << document.error().message;
    Result<FaxPage> page = document.value().page(0);
    ASSERT_TRUE(page) << page.error().message;
    EXPECT_EQ(page->ydpi, 98);
    expectImageMagicksPixels(*page, m_folder.path() / "page.pbm", 0);
}

TEST_F(FaxDocumentTest, DcxPagesArePcxPages) {
    ASSERT_TRUE(faxfixture::run(
        m_folder.path(),
        "convert -size 64x48 xc:white -fill black -draw 'rectangle 0,0 31,23' -units "
        "PixelsPerInch -density 200x100 one.pcx && "
        "convert -size 40x30 xc:white -fill red -draw 'rectangle 20,15 39,29' two.pcx"));
    // Both PCX pages are read back as bytes so they can be joined after a hand-built DCX header.
    const std::string one = readFile(m_folder.path() / "one.pcx");
    const std::string two = readFile(m_folder.path() / "two.pcx");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    // Encodes a 32-bit value as four bytes, lowest byte first.
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The header is 16 bytes: four for kDcxMagic and three table entries of four. So the first
    // page starts at byte 16, the second follows directly after one.pcx, and the zero entry ends
    // the table.
    const std::uint32_t first = 16;
    const auto file =
        m_folder.put("two.dcx", le32(kDcxMagic) + le32(first) +
                                    le32(first + std::uint32_t(one.size())) + le32(0) + one + two);
    Result<FaxDocument> document = FaxDocument::open(file);
    ASSERT_TRUE(document) << document.error().message;
    ASSERT_EQ(document->pageCount(), 2);
    Result<FaxPage> second = document.value().page(1);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(second->width, 40);
    EXPECT_EQ(second->height, 30);
    // Gives the address of pixel (x, y). It assumes four bytes a pixel, one row every stride
    // bytes.
    const auto pixel = [](const FaxPage& page, int x, int y) {
        return page.bytes.data() + y * page.stride + x * 4;
    };
    // (39, 29) is the bottom-right corner of the red box on the 40 x 30 page, so its red byte is
    // 255 and its green byte 0.
    EXPECT_EQ(pixel(*second, 39, 29)[0], 255);
    EXPECT_EQ(pixel(*second, 39, 29)[1], 0);
    // The pages are read out of order, second before first.
    Result<FaxPage> first_page = document.value().page(0);
    ASSERT_TRUE(first_page);
    EXPECT_EQ(first_page->width, 64);
    EXPECT_EQ(first_page->xdpi, 200);
    EXPECT_EQ(first_page->ydpi, 100);
    // The black box covers (0, 0). (63, 47) lies outside it and stays white.
    EXPECT_EQ(pixel(*first_page, 0, 0)[0], 0);
    EXPECT_EQ(pixel(*first_page, 63, 47)[0], 255);
}

// Each table entry is the four bytes 10 20 00 00, which read little-endian as 0x2010. There are
// 1100 entries, more than the 1023 the reader keeps.
TEST(DcxOffsets, TableEndsAtZeroOrAfter1023Pages) {
    std::vector<std::uint8_t> head = {0xB1, 0x68, 0xDE, 0x3A};
    for (int i = 0; i < 1100; ++i)
        head.insert(head.end(), {0x10, 0x20, 0, 0});
    Result<std::vector<std::uint32_t>> full = readDcxOffsets(head);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 1023u);
    // Zeroing bytes 8 and 9 makes the second entry zero, since its upper two bytes are already
    // zero. The table then ends after one offset.
    head[8] = head[9] = 0;
    Result<std::vector<std::uint32_t>> one = readDcxOffsets(head);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, std::vector<std::uint32_t>{0x2010});
    // With the first entry zeroed the table holds no page, and reading it must fail.
    head[4] = head[5] = 0;
    EXPECT_FALSE(readDcxOffsets(head));
}

// Whatever the file holds, opening and reading it fails cleanly.
TEST_F(FaxDocumentTest, FilesThatAreNoFaxFailCleanly) {
    // One page, so that its directory is at the end of the file.
    ASSERT_TRUE(
        faxfixture::makeFaxTiff(m_folder.path(), "good.tif", "g4", 98, 1100, {{0, 0, 99, 99}}));
    // The g4 file's bytes are the source of the cut-down half.tif and head.tif.
    const std::string good = readFile(m_folder.path() / "good.tif");
    // Tags 256 and 257 are TIFF's ImageWidth and ImageLength. Setting both to 200000 gives a
    // header that opens, for a page that must be refused with EFBIG.
    ASSERT_TRUE(faxfixture::run(m_folder.path(), "cp good.tif huge.tif && tiffset -s 256 200000 "
                                                 "huge.tif && tiffset -s 257 200000 huge.tif"));
    // 2000 copies of a 30-character sentence give 60000 bytes of text.
    std::string words;
    for (int i = 0; i < 2000; ++i)
        words += "Not a fax at all, only words. ";
    // 1 MiB of pseudo-random bytes. The fixed seed 7 makes the same noise on every run.
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& byte : noise)
        byte = char(random());
    m_folder.put("noise.g3", noise);
    m_folder.put("empty.g3", "");
    m_folder.put("words.fax", words);
    // Half of a one-page TIFF whose directory sits at the end, so the directory is cut off.
    m_folder.put("half.tif", good.substr(0, good.size() / 2));
    // Six bytes, fewer than a TIFF header holds.
    m_folder.put("head.tif", good.substr(0, 6));
    // late.dcx is 12 bytes and short.dcx is 10. Both begin with the same four bytes as the DCX
    // table test.
    m_folder.put("late.dcx", std::string("\xB1\x68\xDE\x3A\x00\x00\x01\x00\x00\x00\x00\x00", 12));
    m_folder.put("short.dcx", std::string("\xB1\x68\xDE\x3A\x08\x00\x00\x00", 8) + "\x0a\x05");
    ASSERT_TRUE(makeFifo(m_folder.path() / "pipe.fax"));
    std::filesystem::create_directory(m_folder.path() / "folder.fax");

    // missing.fax is never created. It stands for a path with nothing at it.
    for (const char* name :
         {"missing.fax", "empty.g3", "noise.g3", "words.fax", "half.tif", "head.tif", "late.dcx",
          "short.dcx", "pipe.fax", "folder.fax", "huge.tif"}) {
        Result<FaxDocument> document = FaxDocument::open(m_folder.path() / name);
        // Each file may fail at open or at page 0. Either way the error must carry a message.
        if (!document) {
            EXPECT_FALSE(document.error().message.empty()) << name;
            continue;
        }
        // Opened, as its header reads well: its page does not.
        const Result<FaxPage> page = document.value().page(0);
        ASSERT_FALSE(page) << name;
        EXPECT_FALSE(page.error().message.empty()) << name;
    }
    // huge.tif is opened again so that the exact EFBIG code of its page can be checked.
    Result<FaxDocument> huge_document = FaxDocument::open(m_folder.path() / "huge.tif");
    ASSERT_TRUE(huge_document);
    EXPECT_EQ(huge_document.value().page(0).error().code, EFBIG);
}

} // namespace
} // namespace lumetra
