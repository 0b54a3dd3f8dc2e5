// Multi-page TIFF files made with ImageMagick and libtiff's tools, split into a file a page and
// compared page by page with what tiffinfo and ImageMagick read in the source.

#include "core/decoders/tiffpages.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Runs a shell script in a folder, quietly; true when it succeeded.
// tiffinfo's account of one directory: its tags, colour map, JPEG tables and raw (still
// compressed) strips, without the lines a copy of its own is bound to change.
std::vector<std::string> describedPage(const fs::path& file, int page) {
    std::istringstream text(commandOutput("tiffinfo -" + std::to_string(page) + " -c -j -d -r '" +
                                          file.string() + "' 2>/dev/null"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with("=== TIFF directory") || line.starts_with("TIFF Directory at") ||
            line.starts_with("  Page Number:")) {
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// A profile header that ImageMagick accepts and libtiff stores as it is.
std::string fakeIccProfile() {
    std::string bytes(132, '\0');
    bytes[3] = static_cast<char>(132);
    bytes.replace(12, 12, "mntrRGB XYZ ");
    bytes.replace(36, 4, "acsp");
    return bytes;
}

template <typename Base = testing::Test> class NeedsTiffTools : public NeedsImageMagick<Base> {
protected:
    void SetUp() override {
        NeedsImageMagick<Base>::SetUp();
        if (!this->IsSkipped() && (!haveCommand("tiffcp") || !haveCommand("tiffinfo"))) {
            GTEST_SKIP() << "libtiff's tiffcp and tiffinfo are not installed";
        }
    }
};

struct SourceCase {
    const char* name;
    const char* script; // makes source.tif in the current folder
    int pages;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class TiffPagesCopied : public NeedsTiffTools<testing::TestWithParam<SourceCase>> {};

TEST_P(TiffPagesCopied, EachPageKeepsItsTagsDataAndPixels) {
    TempFolder folder;
    const fs::path made = folder.path() / "made";
    const fs::path out = folder.path() / "pages";
    fs::create_directory(made);
    fs::create_directory(out);
    folder.put("made/fake.icc", fakeIccProfile());
    ASSERT_TRUE(runIn(made, GetParam().script));
    const fs::path source = made / "source.tif";

    const TiffPagesSaved saved = saveTiffPages(source, GetParam().pages, out, "scan");

    ASSERT_FALSE(saved.stoppedBy) << saved.stoppedBy->message;
    ASSERT_EQ(saved.pages, GetParam().pages);
    EXPECT_EQ(std::distance(fs::directory_iterator(out), {}), GetParam().pages)
        << "only the pages, no temporary files";
    for (int page = 0; page < GetParam().pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const fs::path copy = out / ("scan_page_" + std::to_string(page + 1) + ".tif");
        ASSERT_TRUE(fs::exists(copy));
        const std::string info = commandOutput("tiffinfo '" + copy.string() + "' 2>&1");
        EXPECT_EQ(countOf(info, "TIFF Directory at"), 1u) << info;
        EXPECT_NE(info.find("Page Number: 0-1"), std::string::npos) << info;
        EXPECT_EQ(readFile(copy).substr(0, 4), readFile(source).substr(0, 4))
            << "the byte order and the TIFF or BigTIFF form of the source";
        EXPECT_EQ(describedPage(copy, 0), describedPage(source, page));
        const std::string pixels =
            imageMagickPixels(source.string() + "[" + std::to_string(page) + "]");
        ASSERT_FALSE(pixels.empty());
        EXPECT_TRUE(imageMagickPixels(copy) == pixels) << "the pixels differ";
    }
}

const SourceCase kSourceCases[] = {
    // Group 4 at 200 x 100 dpi with a description; LZW 16-bit RGB with the predictor, an ICC
    // profile, a page name and four strips; a tiled deflate grey page; JPEG YCbCr with its
    // tables in the directory.
    {"G4LzwTiledJpeg",
     "convert -size 40x30 pattern:checkerboard -monochrome -density 200x100 -units "
     "PixelsPerInch -set comment 'first page' -compress Group4 p1.tif && "
     "convert -seed 3 -size 41x29 plasma: -profile fake.icc -density 72 -units PixelsPerInch "
     "-define tiff:predictor=2 -define tiff:rows-per-strip=8 -compress LZW p2.tif && "
     "convert -size 33x17 gradient:black-white -colorspace Gray -depth 8 -compress Zip p3.tif && "
     "convert -seed 4 -size 48x40 plasma: -depth 8 -compress JPEG -quality 80 p4.tif && "
     "tiffcp p1.tif p2.tif source.tif && tiffcp -a -t -w 16 -l 16 p3.tif source.tif && "
     "tiffcp -a p4.tif source.tif && tiffset -d 1 -s PageName 'second' source.tif",
     4},
    // Big-endian: 16-bit samples stored uncompressed keep their byte order only in a big-endian
    // copy; separate planes; a 4-bit palette.
    {"BigEndianPlanesPalette",
     "convert -seed 5 -size 19x11 plasma: -depth 16 rgb16.tif && "
     "convert -seed 9 -size 19x11 plasma: -depth 8 rgb8.tif && "
     "convert -seed 6 -size 23x13 plasma: -colors 7 -type Palette -compress RLE pal.tif && "
     "tiffcp -B -c none rgb16.tif source.tif && tiffcp -a -p separate rgb8.tif source.tif && "
     "tiffcp -a pal.tif source.tif",
     3},
    // Group 3 2-D with the bits of each byte reversed; RGBA PackBits; 32-bit floats with the
    // floating point predictor.
    {"G3LsbFirstAlphaFloat",
     "convert -size 40x30 pattern:checkerboard -monochrome -compress Group4 fax.tif && "
     "tiffcp -f lsb2msb -c g3:2d:fill fax.tif source.tif && "
     "convert -seed 7 -size 21x9 plasma: -alpha set -channel A -fx 'i/21' +channel "
     "-compress RLE rgba.tif && tiffcp -a rgba.tif source.tif && "
     "convert -size 17x5 gradient:black-white -colorspace Gray -define "
     "quantum:format=floating-point -depth 32 -compress Zip float.tif && "
     "tiffcp -a float.tif source.tif",
     3},
    {"BigTiffGreyJpeg",
     "convert -size 30x20 gradient:white-black -colorspace Gray -depth 8 -compress LZW g.tif && "
     "convert -seed 8 -size 32x24 plasma: -colorspace Gray -depth 8 -compress JPEG gj.tif && "
     "tiffcp -8 g.tif gj.tif source.tif",
     2},
};

INSTANTIATE_TEST_SUITE_P(TiffPages, TiffPagesCopied, testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads and patches the directories of a little-endian classic TIFF file.
class TiffBytes {
public:
    explicit TiffBytes(fs::path file) : m_file(std::move(file)), m_bytes(readFile(m_file)) {}

    // Where the value of the tag in the page's directory is kept (inline for one value).
    std::size_t valueAt(int page, std::uint16_t tag) const {
        const std::size_t directory = directoryAt(page);
        for (std::size_t entry = 0, count = read16(directory); entry < count; ++entry) {
            const std::size_t at = directory + 2 + 12 * entry;
            if (read16(at) == tag) {
                return at + 8;
            }
        }
        ADD_FAILURE() << "no tag " << tag << " in page " << page + 1;
        return 0;
    }
    // Where the offset of the directory after the page's is kept.
    std::size_t nextDirectoryAt(int page) const {
        const std::size_t directory = directoryAt(page);
        return directory + 2 + 12 * read16(directory);
    }
    std::uint32_t read32(std::size_t at) const { return read16(at) | read16(at + 2) << 16; }
    void write32(std::size_t at, std::uint32_t value) {
        for (std::size_t n = 0; n < 4; ++n, value >>= 8) {
            m_bytes.at(at + n) = static_cast<char>(value & 0xFF);
        }
    }
    // Keeps the first `size` bytes.
    void cut(std::size_t size) { m_bytes.resize(size); }
    void save() const { std::ofstream(m_file, std::ios::binary) << m_bytes; }

private:
    std::size_t directoryAt(int page) const {
        std::size_t directory = read32(4);
        for (int n = 0; n < page; ++n) {
            directory = read32(directory + 2 + 12 * read16(directory));
        }
        return directory;
    }
    std::uint32_t read16(std::size_t at) const {
        return static_cast<std::uint8_t>(m_bytes.at(at)) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_bytes.at(at + 1))) << 8;
    }

    fs::path m_file;
    std::string m_bytes;
};

constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kStripByteCounts = 279;

// The names of the files in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct BrokenCase {
    const char* name;
    std::function<void(const fs::path& source)> spoil; // of a three-page little-endian file
    int pageCount;
    int written;
    int code;
    const char* said; // words from the message
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

class TiffPagesStopping : public NeedsTiffTools<testing::TestWithParam<BrokenCase>> {};

TEST_P(TiffPagesStopping, KeepsThePagesBeforeTheFirstFailure) {
    TempFolder folder;
    const fs::path out = folder.path() / "pages";
    fs::create_directory(out);
    const fs::path source = folder.path() / "source.tif";
    ASSERT_TRUE(runIn(folder.path(), "convert -seed 2 -size 32x16 plasma: plasma: plasma: -depth 8 "
                                     "-compress LZW -endian LSB source.tif"));
    GetParam().spoil(source);

    const TiffPagesSaved saved = saveTiffPages(source, GetParam().pageCount, out, "doc");

    EXPECT_EQ(saved.pages, GetParam().written);
    ASSERT_TRUE(saved.stoppedBy);
    EXPECT_EQ(saved.stoppedBy->code, GetParam().code) << saved.stoppedBy->message;
    EXPECT_NE(saved.stoppedBy->message.find(GetParam().said), std::string::npos)
        << saved.stoppedBy->message;
    std::vector<std::string> expected;
    for (int page = 1; page <= GetParam().written; ++page) {
        expected.push_back("doc_page_" + std::to_string(page) + ".tif");
    }
    EXPECT_EQ(namesIn(out), expected) << "the pages before the failure and nothing else";
    for (const std::string& name : expected) {
        EXPECT_EQ(countOf(commandOutput("tiffinfo '" + (out / name).string() + "' 2>&1"),
                          "Compression Scheme: LZW"),
                  1u);
    }
}

const BrokenCase kBrokenCases[] = {
    {"FewerPagesThanAsked", [](const fs::path&) {}, 5, 3, ERANGE, "has no page 4"},
    {"CutInSecondPage",
     [](const fs::path& source) {
         TiffBytes file(source);
         file.cut(file.read32(file.valueAt(1, kStripOffsets)) + 10);
         file.save();
     },
     3, 1, EINVAL, "page 2"},
    {"SecondPageDataPastTheEnd",
     [](const fs::path& source) {
         TiffBytes file(source);
         file.write32(file.valueAt(1, kStripByteCounts), 1000000);
         file.save();
     },
     3, 1, EINVAL, "beyond the end"},
    {"SecondPageStripOver1GiB",
     [](const fs::path& source) {
         TiffBytes file(source);
         file.write32(file.valueAt(1, kStripByteCounts), 0x48000000);
         file.save();
     },
     3, 1, EFBIG, "larger than 1 GiB"},
    {"SecondPageOldStyleJpeg",
     [](const fs::path& source) {
         TiffBytes file(source);
         file.write32(file.valueAt(1, kCompression), 6);
         file.save();
     },
     3, 1, ENOTSUP, "old-style JPEG"},
    {"DirectoryLoop",
     [](const fs::path& source) {
         TiffBytes file(source);
         file.write32(file.nextDirectoryAt(1), file.read32(4));
         file.save();
     },
     100, 2, EINVAL, "page 3"},
    {"MissingSource", [](const fs::path& source) { fs::remove(source); }, 3, 0, ENOENT,
     "source.tif"},
    {"NotTiff", [](const fs::path& source) { std::ofstream(source) << "plain text\n"; }, 3, 0,
     EINVAL, "Not a readable TIFF file"},
};

INSTANTIATE_TEST_SUITE_P(TiffPages, TiffPagesStopping, testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TiffPagesReplacing : public NeedsTiffTools<> {};

TEST_F(TiffPagesReplacing, ReplacesAnOldFileOnlyWithACompletePage) {
    TempFolder folder;
    const fs::path out = folder.path() / "pages";
    fs::create_directory(out);
    const fs::path first = folder.put("pages/doc_page_1.tif", "old first");
    const fs::path second = folder.put("pages/doc_page_2.tif", "old second");
    fs::permissions(first, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path source = folder.path() / "source.tif";
    ASSERT_TRUE(runIn(folder.path(), "convert -seed 2 -size 32x16 plasma: plasma: -depth 8 "
                                     "-compress LZW -endian LSB source.tif"));
    TiffBytes file(source);
    file.write32(file.valueAt(1, kStripByteCounts), 1000000);
    file.save();

    const TiffPagesSaved saved = saveTiffPages(source, 2, out, "doc");

    EXPECT_EQ(saved.pages, 1);
    EXPECT_TRUE(saved.stoppedBy);
    EXPECT_TRUE(imageMagickPixels(first) == imageMagickPixels(source.string() + "[0]"));
    EXPECT_EQ(fs::status(first).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << "the replaced file's permissions are kept";
    EXPECT_EQ(readFile(second), "old second");
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"doc_page_1.tif", "doc_page_2.tif"}));
}

TEST(TiffPagesPath, NumbersPagesFromOne) {
    const struct {
        fs::path folder;
        std::string baseName;
        int index;
        fs::path expected;
    } cases[] = {
        {"out", "scan", 0, "out/scan_page_1.tif"},
        {"/tmp/x", "scan.v2", 2, "/tmp/x/scan.v2_page_3.tif"},
        {"", "a b", 9, "a b_page_10.tif"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tiffPagePath(c.folder, c.baseName, c.index), c.expected);
    }
}

struct TargetCase {
    const char* name;
    std::string baseName;
    // Makes the folder the pages go to under `root`, and whatever should already be in it.
    std::function<fs::path(const fs::path& root)> prepare;
    int written;
    int code;
    const char* said;                // words from the message
    std::vector<std::string> others; // besides the pages written
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class TiffPagesTargets : public NeedsTiffTools<testing::TestWithParam<TargetCase>> {};

TEST_P(TiffPagesTargets, RefusesAPageItCannotNameOrPlace) {
    TempFolder folder;
    const fs::path source = folder.path() / "ten.tif";
    ASSERT_TRUE(runIn(folder.path(), "convert -size 4x4 xc:red -duplicate 9 ten.tif"));
    const fs::path out = GetParam().prepare(folder.path());

    const TiffPagesSaved saved = saveTiffPages(source, 10, out, GetParam().baseName);

    EXPECT_EQ(saved.pages, GetParam().written);
    ASSERT_TRUE(saved.stoppedBy);
    EXPECT_EQ(saved.stoppedBy->code, GetParam().code) << saved.stoppedBy->message;
    EXPECT_NE(saved.stoppedBy->message.find(GetParam().said), std::string::npos)
        << saved.stoppedBy->message;
    std::error_code missing;
    if (fs::exists(out, missing)) {
        std::vector<std::string> expected = GetParam().others;
        for (int page = 1; page <= GetParam().written; ++page) {
            expected.push_back(GetParam().baseName + "_page_" + std::to_string(page) + ".tif");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(out), expected) << "no temporary or shortened files";
    }
}

fs::path pagesFolder(const fs::path& root) {
    fs::create_directory(root / "pages");
    return root / "pages";
}

const TargetCase kTargetCases[] = {
    // 244 + "_page_9.tif" is NAME_MAX (255) bytes; page 10 takes one more.
    {"LastNameWithinNameMax",
     std::string(244, 'n'),
     pagesFolder,
     9,
     ENAMETOOLONG,
     "_page_10.tif",
     {}},
    {"FirstNameOverNameMax",
     std::string(245, 'n'),
     pagesFolder,
     0,
     ENAMETOOLONG,
     "_page_1.tif",
     {}},
    {"PathOverPathMax",
     "scan",
     [](const fs::path& root) {
         fs::path deep = root;
         for (int level = 0; level < 21; ++level) {
             deep /= std::string(200, 'd');
         }
         return deep;
     },
     0,
     ENAMETOOLONG,
     "scan_page_1.tif",
     {}},
    {"MissingFolder",
     "scan",
     [](const fs::path& root) { return root / "missing"; },
     0,
     ENOENT,
     "scan_page_1.tif",
     {}},
    {"FolderInTheWay",
     "scan",
     [](const fs::path& root) {
         fs::create_directories(root / "pages" / "scan_page_3.tif");
         return root / "pages";
     },
     2,
     EISDIR,
     "scan_page_3.tif",
     {"scan_page_3.tif"}},
};

INSTANTIATE_TEST_SUITE_P(TiffPages, TiffPagesTargets, testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TiffPagesReplacing, ReadOnlyFolderGetsNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    TempFolder folder;
    const fs::path out = folder.path() / "pages";
    fs::create_directory(out);
    ASSERT_TRUE(runIn(folder.path(), "convert -size 4x4 xc:red xc:blue two.tif"));
    fs::permissions(out, fs::perms::owner_write, fs::perm_options::remove);

    const TiffPagesSaved saved = saveTiffPages(folder.path() / "two.tif", 2, out, "scan");

    fs::permissions(out, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(saved.pages, 0);
    ASSERT_TRUE(saved.stoppedBy);
    EXPECT_EQ(saved.stoppedBy->code, EACCES) << saved.stoppedBy->message;
    EXPECT_NE(saved.stoppedBy->message.find("scan_page_1.tif"), std::string::npos);
    EXPECT_TRUE(namesIn(out).empty());
}

} // namespace
} // namespace lumetra
