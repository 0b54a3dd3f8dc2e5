// Listings that cannot be whole: encrypted names, a listing program missing or talking
// nonsense, a listing cancelled; and the sharing of a block's packed size.

#include "core/archive/archivelisting.h"
#include "core/archive/packedshare.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numeric>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// PATH for the scope of a test; the listing looks programs up at the time it runs them.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path) : m_previous(std::getenv("PATH")) {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_previous.c_str(), 1); }

private:
    std::string m_previous;
};

// A stand-in for a listing program: a shell script (PATH holds nothing else, so it names the
// programs it runs by their full paths).
void fakeProgram(const TempFolder& bin, const std::string& name, const std::string& script) {
    const fs::path file = bin.put(name, "#!/bin/sh\n" + script + "\n");
    fs::permissions(file, fs::perms::owner_all);
}

// ACE is listed by lsar alone; this is enough of a header to be taken for one.
std::string aceBytes() {
    return std::string("\x00\x00\x1f\x00\x00\x00\x00**ACE**", 14) + std::string(40, '\0');
}

TEST(ArchiveListingFailures, EncryptedNamesWithAndWithout7z) {
    if (!haveCommand("7z")) {
        GTEST_SKIP() << "7z makes the archive";
    }
    TempFolder folder;
    folder.put("a.txt", "secret content\n");
    ASSERT_TRUE(runIn(folder.path(), "7z a -psecret -mhe=on hidden.7z a.txt"));
    TempFolder emptyBin;
    for (const bool with7z : {true, false}) {
        SCOPED_TRACE(with7z ? "7z" : "libarchive");
        std::optional<ScopedPath> path;
        if (!with7z) {
            path.emplace(emptyBin.path().string());
        }
        const ArchiveListing listing = listArchive(folder.path() / "hidden.7z");
        EXPECT_EQ(listing.type, ArchiveType::SevenZip);
        EXPECT_TRUE(listing.entries.empty());
        ASSERT_TRUE(listing.error);
        EXPECT_EQ(listing.error->code, EACCES);
        EXPECT_EQ(listing.error->message, EncryptedNamesMessage);
    }
}

// lsar's JSON is outside input: whatever it prints, the listing is a value, never a crash.
TEST(ArchiveListingFailures, LsarOutputIsReadAsOutsideInput) {
    TempFolder bin;
    TempFolder folder;
    const fs::path ace = folder.put("old.ace", aceBytes());
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const struct {
        const char* what;
        std::string output;
        int status;
        std::vector<std::string> paths;
        bool error;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"one entry",
         R"({"lsarContents":[{"XADIndex":0,"XADFileName":"docs/a.txt","XADFileSize":12,)"
         R"("XADCompressedSize":7,"ACECRC32":305419896,"XADIsEncrypted":1}],)"
         R"("lsarProperties":{"XADComment":"note"}})",
         0,
         {"docs/a.txt"},
         false,
         12},
        {"members of other types",
         R"({"lsarContents":[{"XADIndex":"0","XADFileName":"a"},{"XADIndex":1,)"
         R"("XADFileName":["b"]},{"XADIndex":2,"XADFileName":"c","XADFileSize":"12",)"
         R"("XADIsDirectory":"yes"},7,null],"lsarProperties":[]})",
         0,
         {"c"},
         false,
         std::nullopt},
        {"sizes past 64 bits",
         R"({"lsarContents":[{"XADIndex":18446744073709551615,"XADFileName":"a"},)"
         R"({"XADIndex":0,"XADFileName":"b","XADFileSize":1e300}]})",
         0,
         {"b"},
         false,
         std::nullopt},
        {"a NUL inside a name",
         R"({"lsarContents":[{"XADIndex":0,"XADFileName":"a\u0000b"}]})",
         0,
         {"a"},
         false,
         std::nullopt},
        {"deep nesting", deep, 0, {}, true, std::nullopt},
        {"not JSON", "lsar: cannot open\n", 1, {}, true, std::nullopt},
        {"contents not a list", R"({"lsarContents":{"XADIndex":0}})", 0, {}, true, std::nullopt},
        {"damage after the entries",
         R"({"lsarContents":[{"XADIndex":0,"XADFileName":"a"}]})",
         1,
         {"a"},
         true,
         std::nullopt},
    };
    ScopedPath path(bin.path().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bin.put("output.json", c.output);
        fakeProgram(bin, "lsar",
                    "/bin/cat '" + (bin.path() / "output.json").string() + "'; exit " +
                        std::to_string(c.status));
        const ArchiveListing listing = listArchive(ace);
        std::vector<std::string> paths;
        for (const ArchiveEntry& entry : listing.entries) {
            paths.push_back(entry.path);
        }
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(listing.error.has_value(), c.error);
        if (!listing.entries.empty()) {
            EXPECT_EQ(listing.entries[0].unpackedSize, c.size);
        }
    }
    // The first case in full: every field lsar gives reaches its column.
    bin.put("output.json", cases[0].output);
    const ArchiveListing listing = listArchive(ace);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].packedSize, 7u);
    EXPECT_EQ(listing.entries[0].crc32, 305419896u);
    EXPECT_TRUE(listing.entries[0].encrypted);
    EXPECT_EQ(listing.archiveComment, "note");
}

TEST(ArchiveListingFailures, MissingLsarIsNamed) {
    TempFolder bin;
    TempFolder folder;
    const fs::path ace = folder.put("old.ace", aceBytes());
    ScopedPath path(bin.path().string());
    const ArchiveListing listing = listArchive(ace);
    ASSERT_TRUE(listing.error);
    EXPECT_EQ(listing.error->message, "Listing this archive needs lsar (Debian package unar).");
}

// Cancelled listings end at once: a listing program that would run for a minute is stopped,
// and libarchive's reading stops at the next entry.
TEST(ArchiveListingFailures, ACancelledListingStops) {
    TempFolder bin;
    TempFolder folder;
    fakeProgram(bin, "lsar", "exec /bin/sleep 60");
    {
        ScopedPath path(bin.path().string());
        const auto started = std::chrono::steady_clock::now();
        const ArchiveListing listing =
            listArchive(folder.put("old.ace", aceBytes()), {}, [] { return true; });
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ASSERT_TRUE(listing.error);
        EXPECT_EQ(listing.error->code, ECANCELED);
    }
    if (!haveCommand("tar")) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        folder.put("f" + std::to_string(i) + ".txt", "x");
    }
    ASSERT_TRUE(runIn(folder.path(), "tar cf pack.tar f0.txt f1.txt f2.txt f3.txt f4.txt"));
    std::size_t seen = 0;
    const ArchiveListing listing = listArchive(
        folder.path() / "pack.tar", [&](const ArchiveEntry&) { ++seen; },
        [&] { return seen >= 2; });
    EXPECT_EQ(listing.entries.size(), 2u);
    ASSERT_TRUE(listing.error);
    EXPECT_EQ(listing.error->code, ECANCELED);
}

TEST(PackedShare, SharesFollowSizesAndAddUp) {
    const struct {
        const char* what;
        std::vector<std::optional<std::uint64_t>> sizes;
        std::uint64_t packed;
        std::vector<std::uint64_t> shares;
    } cases[] = {
        {"in proportion", {100, 300}, 40, {10, 30}},
        {"rounding keeps the sum", {1, 1, 1}, 10, {3, 3, 4}},
        {"empty files get nothing", {0, 50, 0}, 7, {0, 7, 0}},
        {"no sizes at all: the first carries it", {0, std::nullopt}, 9, {9, 0}},
        {"sizes past 64 bits together",
         {~std::uint64_t{0}, ~std::uint64_t{0}},
         ~std::uint64_t{0},
         {~std::uint64_t{0} / 2, ~std::uint64_t{0} - ~std::uint64_t{0} / 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ArchiveEntry> entries(c.sizes.size());
        std::vector<ArchiveEntry*> members;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].unpackedSize = c.sizes[i];
            members.push_back(&entries[i]);
        }
        sharePackedSize(members, c.packed);
        std::vector<std::uint64_t> shares;
        for (const ArchiveEntry& entry : entries) {
            shares.push_back(entry.packedSize.value_or(12345));
        }
        EXPECT_EQ(shares, c.shares);
    }
}

} // namespace
} // namespace lumetra
