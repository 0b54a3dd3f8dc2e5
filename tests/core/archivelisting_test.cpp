/*
 * Tests for archive listing: they build archives with command-line tools, or write zips byte by
 * byte, then check what `listArchive` (from a path) and `listArchiveBytes` (from memory) report
 * for each entry, the archive comment, the type and any error, and how `archiveRowCells` shows an
 * entry. The hand-written zips come from `handZip`, which also records where each central record
 * and the end record start, so `poke` can overwrite single fields and check how damage is handled.
 * Tests that need an external tool skip when `haveCommand` cannot find it. The fixture's files all
 * get `FixtureTime` as their modification time, so listed times can be compared exactly.
 */
#include "core/archive/archivecolumns.h"
#include "core/archive/archivelisting.h"
#include "core/archive/crc32.h"
#include "referencedecoder.h"
#include "shrinkingfile.h"
#include "tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// 2021-03-04 05:06:07 UTC, the date the fixtures' files are given.
constexpr std::int64_t FixtureTime = 1614834367;

// Gives a byte view over the string's own storage without copying, so the string must outlive the
// span.
std::span<const std::uint8_t> bytesOf(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Returns the first entry whose path matches exactly, or null; the pointer points into
// `listing.entries` and is only valid while that listing lives.
const ArchiveEntry* findEntry(const ArchiveListing& listing, std::string_view path) {
    for (const ArchiveEntry& entry : listing.entries) {
        if (entry.path == path) {
            return &entry;
        }
    }
    return nullptr;
}

// Collects entry paths in listing order, so comparing the results checks both the names and their
// order.
std::vector<std::string> pathsOf(const ArchiveListing& listing) {
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : listing.entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

// Writes the low `n` bytes of `value` least significant first, as the zip format needs; higher
// bytes are dropped, so `le(0x1234, 1)` gives the single byte 0x34.
std::string le(std::uint64_t value, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A stored zip written byte by byte, with the places of its fields, for damaging it.
struct HandZip {
    std::string bytes;
    // Absolute offset of each file's central directory record, in the same order as the files
    // passed in.
    std::vector<std::size_t> centralAt;
    // Absolute offset of the end-of-central-directory record. Its entry count is at +10, directory
    // size at +12, directory offset at +16 and comment length at +20.
    std::size_t endAt = 0;
};

// Lays out a local header plus data for each file, then every central record, then the end record.
// Entries are stored (method 0) with equal packed and unpacked sizes and no extra fields. Passing
// no files gives only an end record carrying the comment.
HandZip handZip(const std::vector<std::pair<std::string, std::string>>& files,
                const std::string& comment = {}) {
    HandZip zip;
    std::string central;
    std::vector<std::size_t> centralOffsets;
    for (const auto& [name, data] : files) {
        // Computing the CRC over the real data means an intact zip passes any CRC check, so only
        // the fields a test pokes are wrong.
        const std::uint32_t crc = crc32Update(0, bytesOf(data));
        // The local header offset is taken before appending, so it points at the header's
        // signature; central records store it at +42.
        const std::size_t local = zip.bytes.size();
        zip.bytes += "PK\x03\x04" + le(20, 2) + le(0, 2) + le(0, 2) + le(0x5A21, 2) +
                     le(0x5271, 2) + le(crc, 4) + le(data.size(), 4) + le(data.size(), 4) +
                     le(name.size(), 2) + le(0, 2) + name + data;
        // Record offsets are relative to the start of `central` here. They are shifted once the
        // central directory's final position in the file is known.
        centralOffsets.push_back(central.size());
        central += "PK\x01\x02" + le(0x031E, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0x5A21, 2) +
                   le(0x5271, 2) + le(crc, 4) + le(data.size(), 4) + le(data.size(), 4) +
                   le(name.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) +
                   le(0100644u << 16, 4) + le(local, 4) + name;
    }
    const std::size_t centralStart = zip.bytes.size();
    for (const std::size_t offset : centralOffsets) {
        zip.centralAt.push_back(centralStart + offset);
    }
    zip.bytes += central;
    zip.endAt = zip.bytes.size();
    // Both entry counts are set to the file count, and the directory offset points just past the
    // last local entry's data.
    zip.bytes += "PK\x05\x06" + le(0, 2) + le(0, 2) + le(files.size(), 2) + le(files.size(), 2) +
                 le(central.size(), 4) + le(centralStart, 4) + le(comment.size(), 2) + comment;
    return zip;
}

// Overwrites `n` bytes in place with a little-endian value, leaving the string length unchanged.
// `at` must lie within the string.
void poke(std::string& bytes, std::size_t at, std::uint64_t value, int n) {
    bytes.replace(at, static_cast<std::size_t>(n), le(value, n));
}

class ArchiveListingTest : public testing::Test {
protected:
    // Three plain files and a folder: `docs/readme.txt` is 3000 bytes so deflate can shrink it,
    // and `locked.txt` is made read-only so its attributes differ from `a.txt`.
    void SetUp() override {
        m_folder.put("a.txt", "hello\n");
        fs::create_directory(m_folder.path() / "docs");
        m_folder.put("docs/readme.txt", std::string(3000, 'r'));
        m_folder.put("locked.txt", "locked\n");
        // `touch -d` sets the same UTC instant as `FixtureTime` on every file and on the folder,
        // so listed times can be compared exactly.
        ASSERT_TRUE(runIn(path(), "chmod 0444 locked.txt && touch -d '2021-03-04 05:06:07 UTC' "
                                  "a.txt docs docs/readme.txt locked.txt"));
    }
    fs::path path() const { return m_folder.path(); }

    TempFolder m_folder;
};

// Everything the central directory holds, checked against what zip was told to write.
TEST_F(ArchiveListingTest, ZipFieldsComeFromTheCentralDirectory) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -0 pack.zip a.txt locked.txt && zip -q -9 -r pack.zip docs"
                              " && echo 'entry note' | zip -q -c pack.zip docs/readme.txt"
                              " && echo 'archive note' | zip -q -z pack.zip"));
    // `a.txt` and `locked.txt` are stored with `-0`, the folder is added with best compression,
    // and then an entry comment and an archive comment are piped in.
    const ArchiveListing listing = listArchive(path() / "pack.zip");
    ASSERT_FALSE(listing.error) << listing.error->message;
    EXPECT_EQ(listing.type, ArchiveType::Zip);
    EXPECT_EQ(listing.archiveComment, "archive note");
    EXPECT_EQ(pathsOf(listing),
              (std::vector<std::string>{"a.txt", "locked.txt", "docs/", "docs/readme.txt"}));
    const std::string bytes = readFile(path() / "pack.zip");

    // `a.txt` holds the six bytes `hello\n` and is stored, so both sizes are 6 and its local
    // header is first, at offset 0.
    const ArchiveEntry& a = listing.entries[0];
    EXPECT_EQ(a.method, "Stored");
    EXPECT_EQ(a.packedSize, 6u);
    EXPECT_EQ(a.unpackedSize, 6u);
    EXPECT_EQ(a.crc32, 0x363A3020u);
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(a.modified, FixtureTime);
    EXPECT_EQ(a.attributeText, "____A");
    EXPECT_EQ(a.attributes, 0x20u);
    EXPECT_FALSE(a.encrypted);
    EXPECT_TRUE(a.folder.empty());

    // `locked.txt` was made 0444 in `SetUp`, so it gains the read-only flag that `a.txt` lacks.
    EXPECT_EQ(listing.entries[1].attributeText, "R___A");
    const ArchiveEntry& docs = listing.entries[2];
    EXPECT_TRUE(docs.isDirectory);
    EXPECT_EQ(docs.name, "docs");
    EXPECT_EQ(docs.attributeText, "___D_");

    const ArchiveEntry& readme = listing.entries[3];
    EXPECT_EQ(readme.name, "readme.txt");
    EXPECT_EQ(readme.folder, "docs/");
    EXPECT_EQ(readme.method, "Deflated");
    EXPECT_EQ(readme.comment, "entry note");
    EXPECT_EQ(readme.unpackedSize, 3000u);
    // Only an upper bound is checked, because the exact deflate output can vary with the zip
    // build; 3000 identical bytes compress to far less than 100.
    EXPECT_LT(readme.packedSize.value_or(3000), 100u);
    EXPECT_EQ(readme.crc32, crc32Update(0, bytesOf(std::string(3000, 'r'))));
    // Each offset is where the entry's local header starts.
    for (const ArchiveEntry& entry : listing.entries) {
        ASSERT_TRUE(entry.offset) << entry.path;
        EXPECT_EQ(bytes.substr(*entry.offset, 4), "PK\x03\x04") << entry.path;
        EXPECT_EQ(bytes.substr(*entry.offset + 30, entry.path.size()), entry.path);
    }

    // The cells are positional: 0 name, 1 type text, 3 unpacked size, 4 ratio, 5 folder, 6 date, 7
    // attributes with their number, 8 CRC in hex, 10 encrypted, 11 comment, 12 method.
    const auto cells = archiveRowCells(readme);
    EXPECT_EQ(cells[0], "readme.txt");
    EXPECT_EQ(cells[1], "TXT File");
    EXPECT_EQ(cells[3], "3000");
    EXPECT_EQ(cells[5], "docs/");
    EXPECT_EQ(cells[6], archiveDateText(FixtureTime));
    EXPECT_EQ(cells[7], "____A (32)");
    EXPECT_EQ(cells[10], "No");
    EXPECT_EQ(cells[11], "entry note");
    EXPECT_EQ(cells[12], "Deflated");
    EXPECT_EQ(archiveRowCells(a)[8], "363A3020");
    // The stored `a.txt` has packed size equal to unpacked size (6 and 6), which is shown as 0%.
    EXPECT_EQ(archiveRowCells(a)[4], "0%");
}

// Zips made on DOS or Windows keep DOS attributes in the low byte, shown as they are.
TEST(ZipCentralDirectory, DosAttributesFromDosHosts) {
    HandZip zip = handZip({{"readonly.txt", "r"}, {"hidden.sys", "h"}, {"unix.txt", "u"}});
    poke(zip.bytes, zip.centralAt[0] + 4, 0x0014, 2); // made on MS-DOS
    poke(zip.bytes, zip.centralAt[0] + 38, 0x21, 4);  // read-only, archive
    poke(zip.bytes, zip.centralAt[1] + 4, 0x0A14, 2); // made on Windows NTFS
    poke(zip.bytes, zip.centralAt[1] + 38, 0x26, 4);  // hidden, system, archive
    // `unix.txt` keeps `handZip`'s default made-by value, whose high byte 3 marks a Unix host, so
    // its mode in the top 16 bits of the external attributes is used.
    const ArchiveListing listing = listArchiveBytes(bytesOf(zip.bytes), "dos.zip");
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].attributes, 0x21u);
    EXPECT_EQ(listing.entries[0].attributeText, "R___A");
    EXPECT_EQ(listing.entries[1].attributeText, "_HS_A");
    EXPECT_EQ(archiveRowCells(listing.entries[1])[7], "_HS_A (38)");
    EXPECT_EQ(listing.entries[2].attributeText, "____A"); // from the Unix mode 0644
}

TEST_F(ArchiveListingTest, EncryptionFlags) {
    if (!haveCommand("zip") || !haveCommand("7z")) {
        GTEST_SKIP() << "zip and 7z are needed";
    }
    // `crypt.zip` mixes an encrypted `a.txt` with a later unencrypted `locked.txt`, which checks
    // that the flag is read per entry.
    ASSERT_TRUE(runIn(path(), "zip -q -e -P secret crypt.zip a.txt && zip -q crypt.zip locked.txt"
                              " && 7z a -tzip -mem=AES256 -psecret aes.zip a.txt"
                              " && 7z a -psecret crypt.7z a.txt docs"));
    const ArchiveListing zip = listArchive(path() / "crypt.zip");
    ASSERT_EQ(zip.entries.size(), 2u);
    EXPECT_TRUE(zip.entries[0].encrypted);
    EXPECT_FALSE(zip.entries[1].encrypted);
    const ArchiveListing aes = listArchive(path() / "aes.zip");
    ASSERT_EQ(aes.entries.size(), 1u);
    EXPECT_TRUE(aes.entries[0].encrypted);
    // With AES the method is reported as `AES`, not as the underlying compression method.
    EXPECT_EQ(aes.entries[0].method, "AES");
    const ArchiveListing sevenZip = listArchive(path() / "crypt.7z");
    ASSERT_FALSE(sevenZip.error) << sevenZip.error->message;
    const ArchiveEntry* a = findEntry(sevenZip, "a.txt");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->encrypted);
}

// A zip made from standard input is ZIP64, with sizes in the extra field.
TEST_F(ArchiveListingTest, Zip64FromStandardInput) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    // Reading from standard input makes zip write ZIP64 sizes, and the entry name `-` stands for
    // standard input.
    ASSERT_TRUE(runIn(path(), "printf 'streamed data\\n' | zip -q stream.zip -"));
    const ArchiveListing listing = listArchive(path() / "stream.zip");
    ASSERT_FALSE(listing.error) << listing.error->message;
    ASSERT_EQ(listing.entries.size(), 1u);
    // `streamed data\n` is 14 bytes, which is the unpacked size expected below.
    EXPECT_EQ(listing.entries[0].path, "-");
    EXPECT_EQ(listing.entries[0].unpackedSize, 14u);
    EXPECT_EQ(listing.entries[0].crc32, crc32Update(0, bytesOf("streamed data\n")));
}

// ZIP64 written by hand: saturated 32-bit fields, the real values in the extra field and the
// ZIP64 end record behind its locator.
TEST(ZipCentralDirectory, Zip64FieldsAndEndRecord) {
    const std::string data = "zip64 payload";
    const std::string name = "big.bin";
    const std::uint32_t crc = crc32Update(0, bytesOf(data));
    const std::string local = "PK\x03\x04" + le(45, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                              le(crc, 4) + le(data.size(), 4) + le(data.size(), 4) +
                              le(name.size(), 2) + le(0, 2) + name + data;
    // ZIP64 extra field: id 1 and 24 bytes of data, holding the unpacked size, packed size and
    // local header offset in that order, 8 bytes each. An unpacked size above 32 bits shows the
    // real value was taken from here.
    const std::string extra =
        le(1, 2) + le(24, 2) + le(0x123456789ULL, 8) + le(data.size(), 8) + le(0, 8);
    // Packed size, unpacked size and local offset are all 0xFFFFFFFF, so each must be replaced
    // from the extra field. Made-by 0x032D and needed version 45 mark ZIP64.
    const std::string central = "PK\x01\x02" + le(0x032D, 2) + le(45, 2) + le(0, 2) + le(0, 2) +
                                le(0, 4) + le(crc, 4) + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) +
                                le(name.size(), 2) + le(extra.size(), 2) + le(0, 2) + le(0, 2) +
                                le(0, 2) + le(0, 4) + le(0xFFFFFFFF, 4) + name + extra;
    // The ZIP64 end record directly follows the central directory; the locator below stores this
    // offset.
    const std::size_t end64At = local.size() + central.size();
    // Size 44 counts the bytes after the size field itself. It records one entry on this disk and
    // one in total, the directory size, and the directory start, which is `local.size()`.
    const std::string end64 = "PK\x06\x06" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) +
                              le(0, 4) + le(1, 8) + le(1, 8) + le(central.size(), 8) +
                              le(local.size(), 8);
    // The locator holds the disk with the ZIP64 end record, that record's absolute offset, and a
    // total of one disk.
    const std::string locator = "PK\x06\x07" + le(0, 4) + le(end64At, 8) + le(1, 4);
    // Saturated counts, size and offset in the plain end record send the reader through the
    // locator to the ZIP64 record.
    const std::string end = "PK\x05\x06" + le(0, 2) + le(0, 2) + le(0xFFFF, 2) + le(0xFFFF, 2) +
                            le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
    const std::string zip = local + central + end64 + locator + end;

    const ArchiveListing listing = listArchiveBytes(bytesOf(zip), "big.zip");
    ASSERT_FALSE(listing.error) << listing.error->message;
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].unpackedSize, 0x123456789ULL);
    EXPECT_EQ(listing.entries[0].packedSize, data.size());
    EXPECT_EQ(listing.entries[0].offset, 0u);
    EXPECT_EQ(listing.entries[0].crc32, crc);
}

// Hostile directories: whatever they claim, nothing is read past the bytes, the entries read
// before the damage are kept and the damage is reported.
TEST(ZipCentralDirectory, DamageKeepsEarlierEntries) {
    const HandZip good = handZip({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
    struct Case {
        std::string what;
        std::function<void(std::string&)> damage;
        std::size_t entries;
        bool error;
    };
    // Each case damages one field of an intact three-entry zip. The expected count is how many
    // entries come before the damage: a bad name length on the second record leaves 1, and a bad
    // extra length on the third leaves 2. Damage to the end record or to offsets still lets all 3
    // be listed, but with an error.
    const std::vector<Case> cases = {
        {"intact", [](std::string&) {}, 3, false},
        {"count past the directory", [&](std::string& z) { poke(z, good.endAt + 10, 9, 2); }, 3,
         true},
        {"name length past the end",
         [&](std::string& z) { poke(z, good.centralAt[1] + 28, 0xFFFF, 2); }, 1, true},
        {"extra length past the end",
         [&](std::string& z) { poke(z, good.centralAt[2] + 30, 0x4000, 2); }, 2, true},
        {"local offset past the file",
         [&](std::string& z) { poke(z, good.centralAt[2] + 42, 0x7FFFFFF0, 4); }, 3, true},
        {"directory offset and size past the file",
         [&](std::string& z) {
             // Directory size and offset are both moved far past the end of a file of only a few
             // hundred bytes.
             poke(z, good.endAt + 12, 0xFFFFFFF0, 4);
             poke(z, good.endAt + 16, 0xFFFFFFF0, 4);
         },
         3, true},
        {"comment length past the end", [&](std::string& z) { poke(z, good.endAt + 20, 500, 2); },
         3, true},
        {"directory cut off", [&](std::string& z) { z.resize(good.centralAt[1] + 10); }, 3, true},
        {"data cut off", [&](std::string& z) { z.resize(good.centralAt[0] - 8); }, 2, true},
    };
    // Each case starts from a fresh copy of the intact bytes, so damage never carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good.bytes;
        c.damage(bytes);
        const ArchiveListing listing = listArchiveBytes(bytesOf(bytes), "x.zip");
        EXPECT_EQ(listing.entries.size(), c.entries);
        EXPECT_EQ(listing.error.has_value(), c.error);
        if (!listing.entries.empty()) {
            EXPECT_EQ(listing.entries[0].path, "a.txt");
        }
    }
    // A zip with no entries and only an archive comment is valid: it gives no error, an empty
    // list, and the comment.
    const HandZip empty = handZip({}, "nothing here");
    const ArchiveListing listing = listArchiveBytes(bytesOf(empty.bytes), "empty.zip");
    EXPECT_FALSE(listing.error);
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_EQ(listing.archiveComment, "nothing here");
}

// A zip cut short by a tool: no central directory, the entries before the cut still listed.
TEST_F(ArchiveListingTest, TruncatedZipKeepsEntriesBeforeTheDamage) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    for (const char* name : {"one.bin", "two.bin", "three.bin"}) {
        m_folder.put(name, std::string(4000, name[1]));
    }
    ASSERT_TRUE(runIn(path(), "zip -q -0 cut.zip one.bin two.bin three.bin"));
    // Each stored file takes a 30-byte header, its name and 4000 data bytes, so cutting at 6000
    // keeps `one.bin` whole, part of `two.bin`, and no central directory.
    fs::resize_file(path() / "cut.zip", 6000);
    const ArchiveListing listing = listArchive(path() / "cut.zip");
    EXPECT_EQ(listing.type, ArchiveType::Zip);
    ASSERT_TRUE(listing.error);
    // The bounds allow `two.bin`, which is cut short, to be either listed or dropped.
    ASSERT_GE(listing.entries.size(), 1u);
    EXPECT_LE(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].path, "one.bin");
    EXPECT_EQ(listing.entries[0].unpackedSize, 4000u);
}

TEST_F(ArchiveListingTest, TarGzThroughLibarchiveAnd7zThrough7z) {
    if (!haveCommand("tar") || !haveCommand("7z")) {
        GTEST_SKIP() << "tar and 7z are needed";
    }
    ASSERT_TRUE(runIn(path(), "tar czf pack.tar.gz a.txt docs && 7z a pack.7z a.txt docs"));
    const ArchiveListing tar = listArchive(path() / "pack.tar.gz");
    ASSERT_FALSE(tar.error) << tar.error->message;
    EXPECT_EQ(tar.type, ArchiveType::TarGZip);
    EXPECT_EQ(pathsOf(tar), (std::vector<std::string>{"a.txt", "docs/", "docs/readme.txt"}));
    const ArchiveEntry& readme = tar.entries[2];
    EXPECT_EQ(readme.name, "readme.txt");
    EXPECT_EQ(readme.folder, "docs/");
    EXPECT_EQ(readme.unpackedSize, 3000u);
    EXPECT_EQ(readme.modified, FixtureTime);
    EXPECT_EQ(readme.method, "gzip");
    // Header positions in the tar stream: one 512-byte header plus a block of data each.
    EXPECT_EQ(tar.entries[0].offset, 0u);
    // `a.txt` takes 512 bytes of header plus its 6 bytes padded to one 512-byte block, so `docs/`
    // starts at 1024. The folder has no data, so the readme follows at 1536.
    EXPECT_EQ(tar.entries[1].offset, 1024u);
    EXPECT_EQ(readme.offset, 1536u);
    EXPECT_FALSE(readme.crc32);
    EXPECT_FALSE(readme.packedSize);

    const ArchiveListing sevenZip = listArchive(path() / "pack.7z");
    ASSERT_FALSE(sevenZip.error) << sevenZip.error->message;
    EXPECT_EQ(sevenZip.type, ArchiveType::SevenZip);
    const ArchiveEntry* docs = findEntry(sevenZip, "docs/");
    ASSERT_TRUE(docs);
    EXPECT_TRUE(docs->isDirectory);
    const ArchiveEntry* inside = findEntry(sevenZip, "docs/readme.txt");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->unpackedSize, 3000u);
    EXPECT_EQ(inside->modified, FixtureTime);
    // 7z names the method; libarchive only the format.
    EXPECT_EQ(inside->method.substr(0, 5), "LZMA2");
}

TEST_F(ArchiveListingTest, SingleFileFormats) {
    if (!haveCommand("gzip") || !haveCommand("uuencode")) {
        GTEST_SKIP() << "gzip and uuencode are needed";
    }
    // gzip keeps the source name and time, and uuencode's second argument is the name stored in
    // the `begin` line, so the listing shows `hello.txt`, not `a.txt`.
    ASSERT_TRUE(runIn(path(), "gzip -c a.txt > a.txt.gz && uuencode a.txt hello.txt > a.uue"));
    const ArchiveListing gzip = listArchive(path() / "a.txt.gz");
    ASSERT_FALSE(gzip.error);
    EXPECT_EQ(gzip.type, ArchiveType::GZip);
    ASSERT_EQ(gzip.entries.size(), 1u);
    EXPECT_EQ(gzip.entries[0].path, "a.txt");
    EXPECT_EQ(gzip.entries[0].unpackedSize, 6u);
    EXPECT_EQ(gzip.entries[0].crc32, 0x363A3020u);
    EXPECT_EQ(gzip.entries[0].modified, FixtureTime);

    const ArchiveListing uu = listArchive(path() / "a.uue");
    ASSERT_FALSE(uu.error);
    ASSERT_EQ(uu.entries.size(), 1u);
    EXPECT_EQ(uu.entries[0].path, "hello.txt");
    EXPECT_EQ(uu.entries[0].unpackedSize, 6u);

    // bzip2 and xz keep no name: the file's own name without its suffix stands in.
    if (haveCommand("bzip2") && haveCommand("xz")) {
        ASSERT_TRUE(runIn(path(), "bzip2 -c a.txt > notes.txt.bz2 && xz -c a.txt > notes.txt.xz"));
        for (const char* name : {"notes.txt.bz2", "notes.txt.xz"}) {
            SCOPED_TRACE(name);
            const ArchiveListing listing = listArchive(path() / name);
            ASSERT_FALSE(listing.error);
            EXPECT_EQ(pathsOf(listing), std::vector<std::string>{"notes.txt"});
        }
    }
}

TEST_F(ArchiveListingTest, ArjThroughLsar) {
    if (!haveCommand("arj") || !haveCommand("lsar")) {
        GTEST_SKIP() << "arj and lsar are needed";
    }
    ASSERT_TRUE(runIn(path(), "arj a -y pack.arj a.txt docs/readme.txt"));
    const ArchiveListing listing = listArchive(path() / "pack.arj");
    ASSERT_FALSE(listing.error) << listing.error->message;
    EXPECT_EQ(listing.type, ArchiveType::Arj);
    ASSERT_EQ(pathsOf(listing), (std::vector<std::string>{"a.txt", "docs/readme.txt"}));
    EXPECT_EQ(listing.entries[0].crc32, 0x363A3020u);
    EXPECT_EQ(listing.entries[0].unpackedSize, 6u);
    EXPECT_EQ(listing.entries[1].folder, "docs/");
    // ARJ keeps local time, which lsar reads in this machine's zone.
    ASSERT_TRUE(listing.entries[0].modified);
    EXPECT_NEAR(static_cast<double>(*listing.entries[0].modified), FixtureTime, 15 * 3600);
    // Only lsar reads ARJ, and the in-memory form never starts it.
    const std::string bytes = readFile(path() / "pack.arj");
    // Reading from memory names the type from the bytes, but gives an error instead of entries.
    const ArchiveListing inMemory = listArchiveBytes(bytesOf(bytes), "pack.arj");
    EXPECT_EQ(inMemory.type, ArchiveType::Arj);
    EXPECT_TRUE(inMemory.error);
}

TEST_F(ArchiveListingTest, EntriesArriveOneByOneAndFromBytesAlike) {
    if (!haveCommand("zip") || !haveCommand("tar")) {
        GTEST_SKIP() << "zip and tar are needed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -r pack.zip a.txt docs && tar czf pack.tgz a.txt docs"));
    for (const char* name : {"pack.zip", "pack.tgz"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> seen;
        // The callback gets each entry as it is read; the collected paths must match the final
        // listing's paths in the same order, and reading the same bytes from memory must give the
        // same paths.
        const ArchiveListing listing = listArchive(
            path() / name, [&](const ArchiveEntry& entry) { seen.push_back(entry.path); });
        EXPECT_EQ(seen, pathsOf(listing));
        const std::string bytes = readFile(path() / name);
        EXPECT_EQ(pathsOf(listArchiveBytes(bytesOf(bytes), name)), pathsOf(listing));
    }
}

TEST(ArchiveListing, UnreadableFiles) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "fifo.zip";
    // A FIFO has no fixed contents to read; it is expected to fail with `EACCES` rather than
    // block.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        fs::path path;
        int code;
    } cases[] = {{folder.path() / "missing.zip", ENOENT},
                 {folder.path(), EISDIR},
                 {folder.put("empty.zip", ""), EINVAL},
                 {folder.put("notes.txt", "just text\n"), EINVAL},
                 {fifo, EACCES}};
    // Each unreadable input must set an error with its own errno-style code and list no entries;
    // an empty file and plain text both give `EINVAL`.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const ArchiveListing listing = listArchive(c.path);
        ASSERT_TRUE(listing.error);
        EXPECT_EQ(listing.error->code, c.code);
        EXPECT_TRUE(listing.entries.empty());
    }
}

// Another program shortening the archive while it is listed: the listing may end in an error,
// but the process lives (a mapped file kills it with SIGBUS). A mix of every way of reading.
TEST_F(ArchiveListingTest, AnArchiveShortenedWhileItIsListedIsNoCrash) {
    std::vector<std::pair<std::string, std::string>> files;
    // 300 files of 700 bytes make an archive large enough that shrinking it can land while it is
    // being read.
    for (int i = 0; i < 300; ++i) {
        files.emplace_back("file" + std::to_string(i) + ".txt",
                           std::string(700, char('a' + i % 26)));
    }
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The executable case puts an `MZ` start and 5000 zero bytes before the zip, so its entries
    // are found at an offset into the file. The uuencoded case is followed by 100000 newlines, so
    // the file can shrink well after its one entry.
    std::vector<Case> cases{
        {"hand.zip", handZip(files).bytes},
        {"selfextracting.exe", "MZ" + std::string(5000, '\0') + handZip(files).bytes},
        {"notes.uue", "begin 644 notes.txt\n#:&D*\n`\nend\n" + std::string(100000, '\n')}};
    if (haveCommand("tar")) {
        ASSERT_TRUE(
            runIn(path(), "tar czf pack.tgz a.txt docs && gzip -c docs/readme.txt > one.gz"));
        cases.push_back({"pack.tgz", readFile(path() / "pack.tgz")});
        cases.push_back({"one.gz", readFile(path() / "one.gz")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_folder.put("shrinking-" + c.name, c.bytes);
        const ArchiveListing whole = listArchive(file);
        ASSERT_FALSE(whole.entries.empty());
        const std::vector<std::string> wholePaths = pathsOf(whole);
        // Whatever point the file is cut at, each listing's paths must be a prefix of the whole
        // listing's paths, in the same order.
        EXPECT_TRUE(survivesShrinking(file, c.bytes, [&](const fs::path& archive) {
            // Listed whole, or as far as the file could be read: never an entry made up.
            const std::vector<std::string> paths = pathsOf(listArchive(archive));
            return paths.size() <= wholePaths.size() &&
                   std::equal(paths.begin(), paths.end(), wholePaths.begin());
        }));
        // Only identification is run here, with a 300 ms duration passed in. Returning true means
        // only a crash would fail this check.
        EXPECT_TRUE(survivesShrinking(
            file, c.bytes,
            [&](const fs::path& archive) {
                identifyArchive(archive);
                return true;
            },
            std::chrono::milliseconds(300)));
    }
}

} // namespace
} // namespace lumetra
