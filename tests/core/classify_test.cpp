#include "core/dispatch/classify.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lumetra;
namespace fs = std::filesystem;

namespace {

// A file of `size` zero bytes, made sparse so big sizes cost nothing.
fs::path sizedFile(const TempFolder& folder, const std::string& name, std::uintmax_t size) {
    const fs::path path = folder.put(name, "");
    fs::resize_file(path, size);
    return path;
}

FileTypeTable table(std::vector<std::string> lines) {
    return FileTypeTable(std::move(lines));
}

} // namespace

TEST(ExtractFileExtension, TakesTheLastDotOfTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/p/PHOTO.JPG", ".JPG"},
        {"/p/archive.tar.gz", ".gz"},
        {"/p/README", ""},
        {"/p.d/README", ""},
        {"/p/.bashrc", ".bashrc"},
        {"/p/name.", "."},
        {"/p/caf\xc3\xa9.TXT", ".TXT"},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(extractFileExtension(path), extension) << path;
}

TEST(LowerAscii, FoldsOnlyAToZ) {
    EXPECT_EQ(lowerAscii(".JPG"), ".jpg");
    EXPECT_EQ(lowerAscii(".\xC3\x89X"), ".\xC3\x89x"); // UTF-8 É stays
    EXPECT_EQ(lowerAscii(".\xC9"), ".\xC9");           // a code-page letter stays
}

TEST(ViewerForTypeCode, MapsEveryCodeOfTheTable) {
    const std::pair<int, const char*> cases[] = {
        {1, "ShowWebPage"},
        {6, "ShowImage ViaPicture 0 0"},
        {7, "ShowImage Icon 0 0"},
        {8, "ShowImage Metafile 0 0"},
        {9, "ShowImage Bitmap 0 0"},
        {10, "ShowImage Jpeg 0 0"},
        {11, "ShowImage MultiPage 0 6"},
        {12, "ShowImage LibraryImage 0 4"},
        {13, "ShowImage LibraryImage 0 7"},
        {14, "ShowImage LibraryImage 0 8"},
        {15, "ShowImage LibraryImage 0 9"},
        {16, "ShowImage LibraryImage 0 11"},
        {17, "ShowImage LibraryImage 0 12"},
        {18, "ShowImage LibraryImage 0 13"},
        {19, "ShowImage LibraryImage 0 14"},
        {20, "ShowImage LibraryImage 0 15"},
        {21, "ShowImage LibraryImage 0 11"},
        {22, "ShowImage Psd 0 0"},
        {23, "ShowRichText"},
        {26, "ShowExeReport"},
        {27, "ShowMedia"},
        {28, "ShowArchive"},
        {29, "ShowFax"},
        {0, "none"},
        {2, "none"},
        {5, "none"},
        {24, "none"},
        {25, "none"},
        {30, "none"},
        {-1, "none"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(describe(viewerForTypeCode(code)), expected) << "code " << code;
}

TEST(FileTypeTable, CountsWholeTriplesOnly) {
    const auto types = table({".jpg", "1", "10", ".png", "1", "12", ".gif"});
    EXPECT_EQ(types.entryCount(), 2u);
    EXPECT_EQ(types.lookup(".gif")->flag, 0); // the incomplete 7th line is no entry
}

TEST(FileTypeTable, LastMatchingEntryWins) {
    const auto types = table({".txt", "1", "23", ".jpg", "1", "10", ".txt", "0", "23"});
    EXPECT_EQ(types.lookup(".txt")->flag, 0);
    EXPECT_EQ(types.lookup(".jpg")->code, 10);
}

TEST(FileTypeTable, NonNumericLineInAMatchingEntryIsAnError) {
    const auto types = table({".jpg", "yes", "10", ".png", "1", "12", ".png", "1", "x"});
    EXPECT_FALSE(types.lookup(".jpg").ok());
    EXPECT_FALSE(types.lookup(".png").ok());
    EXPECT_TRUE(types.lookup(".gif").ok()); // entries that do not match are not read
}

TEST(FileTypeTable, SetEnabledRewritesTheFlagLine) {
    auto types = table({".jpg", "1", "10"});
    types.setEnabled(0, false);
    EXPECT_EQ(types.lines()[1], "0");
    EXPECT_FALSE(types.isEnabled(0));
}

TEST(ClassifyFile, NormalModeGoesByTheTable) {
    TempFolder folder;
    const auto types = table({".jpg", "1", "10", ".JPG", "1", "22", "", "1", "1", ".gz", "1", "28",
                              ".odd", "1", "24", ".off", "0", "10"});
    const std::pair<std::string, const char*> cases[] = {
        {"PHOTO.JPG", "ShowImage Jpeg 0 0"}, // lower-cased, so ".JPG" lines never match
        {"archive.tar.gz", "ShowArchive"},
        {"README", "ShowWebPage"}, // no dot: the entry with the empty extension
        {"strange.odd", "none"},   // a code without a viewer leaves everything in place
        {"disabled.off", "ShowText"},
        {"plain.xyz", "ShowText"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(describe(classifyFile(folder.put(name, ""), PreviewMode::Normal, types)),
                  expected)
            << name;
}

TEST(ClassifyFile, UnknownFilesSwitchToHexAtTenMillionBytes) {
    TempFolder folder;
    const FileTypeTable empty;
    EXPECT_EQ(
        describe(classifyFile(sizedFile(folder, "a.bin", 9'999'999), PreviewMode::Normal, empty)),
        "ShowText");
    EXPECT_EQ(
        describe(classifyFile(sizedFile(folder, "b.bin", 10'000'000), PreviewMode::Normal, empty)),
        "ShowHex");
    // Sizes are 64-bit: a file past 4 GiB is not mistaken for a small one.
    EXPECT_EQ(describe(classifyFile(sizedFile(folder, "c.bin", (1ull << 32) + 5),
                                    PreviewMode::Normal, empty)),
              "ShowHex");
    EXPECT_EQ(
        describe(classifyFile(folder.put("gone", "") / "missing.bin", PreviewMode::Normal, empty)),
        "ShowText");
}

TEST(ClassifyFile, AsciiAndHexModesForceTheirView) {
    TempFolder folder;
    const auto types = table({".jpg", "1", "10"});
    const auto picture = folder.put("a.jpg", "");
    EXPECT_EQ(describe(classifyFile(picture, PreviewMode::Ascii, types)), "ShowText");
    EXPECT_EQ(describe(classifyFile(picture, PreviewMode::Hex, types)), "ShowHex");
    EXPECT_EQ(describe(classifyFile(picture, PreviewMode::Normal, types)), "ShowImage Jpeg 0 0");
}

TEST(ClassifyFile, BrokenMatchingEntryShowsNothing) {
    TempFolder folder;
    const auto types = table({".jpg", "1", "ten"});
    EXPECT_EQ(describe(classifyFile(folder.put("a.jpg", ""), PreviewMode::Normal, types)), "none");
}
