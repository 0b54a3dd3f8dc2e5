// Packed size, CRC and the other columns of the formats libarchive lists without them: RAR and
// LHA written by hand, CAB by gcab, 7-Zip by 7z. Where 7z reads the format, its technical
// listing is the reference.

#include "core/archive/archivecolumns.h"
#include "core/archive/archivelisting.h"
#include "core/archive/libarchivereader.h"
#include "handarchives.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sstream>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using hand::bytesOf;
using hand::crc32Of;

// Keeps the listing's order, so the vectors compared below also check that entries come out in
// archive order.
std::vector<std::string> pathsOf(const ArchiveListing& listing) {
    std::vector<std::string> paths;
    for (const ArchiveEntry& entry : listing.entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

// The paths libarchive gives the entries, which extraction matches members against.
std::vector<std::string> libarchivePaths(const std::string& bytes) {
    // Stays in scope until the function returns, so every header below is read while it is in
    // effect.
    ScopedUtf8Locale utf8;
    ArchiveReader reader = newArchiveReader(ArchiveType::Unknown);
    std::vector<std::string> paths;
    // The single "<unreadable>" marker keeps a failed open from passing as an empty list equal to
    // an empty listing.
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return {"<unreadable>"};
    }
    archive_entry* header = nullptr;
    // Stops at the first result other than ARCHIVE_OK, whether end, warning or error, so only
    // headers read cleanly contribute paths.
    while (archive_read_next_header(reader.get(), &header) == ARCHIVE_OK) {
        paths.push_back(libarchiveEntryPath(header));
    }
    return paths;
}

// "Key = value" fields of each entry of `7z l -slt`, by path.
std::map<std::string, std::map<std::string, std::string>> sevenZipFields(const fs::path& file) {
    // Standard error is dropped, so only the listing itself is parsed.
    std::istringstream output(commandOutput("7z l -slt '" + file.string() + "' 2>/dev/null"));
    std::map<std::string, std::map<std::string, std::string>> entries;
    std::string line;
    std::string path;
    bool listed = false;
    while (std::getline(output, line)) {
        // Once set this stays true; "Key = value" lines before the first dashed line describe the
        // archive itself, and skipping them keeps the archive's own Path from becoming an entry.
        listed = listed || line == "----------";
        const std::size_t equals = line.find(" = ");
        if (!listed || equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        // A Path line starts a new entry, and each later field goes to it until the next Path;
        // "Path = a.txt" then "CRC = 363A3020" gives entries["a.txt"]["CRC"] == "363A3020".
        if (key == "Path") {
            path = line.substr(equals + 3);
        }
        entries[path][key] = line.substr(equals + 3);
    }
    return entries;
}

// RAR 4 names use a backslash; the listing is expected to give "docs/readme.txt" and to mark
// "docs" as a folder with a trailing slash.
const std::vector<hand::File> RarFiles = {
    {"a.txt", "hello\n"}, {"docs", "", true}, {"docs\\readme.txt", std::string(300, 'r')}};

// Everything a RAR file header holds, for both formats, and the same paths libarchive gives.
TEST(RarHeaders, FileHeadersGivePackedSizeCrcAndTheOtherColumns) {
    const struct {
        const char* what;
        hand::Archive archive;
        std::uint32_t fileAttributes;
    } cases[] = {{"RAR 4", hand::rar4(RarFiles), 0x21},
                 {"RAR 5",
                  hand::rar5({{"a.txt", "hello\n"},
                              {"docs/", "", true},
                              {"docs/readme.txt", std::string(300, 'r')}}),
                  0x20}};
    // One folder for both cases; the files inside it differ by the digit of the case name.
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveListing listing = listArchiveBytes(bytesOf(c.archive.bytes), "pack.rar");
        ASSERT_FALSE(listing.error) << listing.error->message;
        EXPECT_EQ(listing.type, ArchiveType::Rar);
        ASSERT_EQ(pathsOf(listing),
                  (std::vector<std::string>{"a.txt", "docs/", "docs/readme.txt"}));
        // Equal paths mean a member picked from this listing is found again when libarchive
        // extracts.
        EXPECT_EQ(pathsOf(listing), libarchivePaths(c.archive.bytes));
        const ArchiveEntry& a = listing.entries[0];
        // a.txt holds the six bytes "hello\n" stored, so packed and unpacked sizes match and the
        // ratio cell below reads 0%.
        EXPECT_EQ(a.packedSize, 6u);
        EXPECT_EQ(a.unpackedSize, 6u);
        EXPECT_EQ(a.crc32, 0x363A3020u);
        EXPECT_EQ(a.method, "Stored");
        EXPECT_EQ(a.attributes, c.fileAttributes);
        EXPECT_FALSE(a.encrypted);
        ASSERT_TRUE(a.modified);
        // Allows 15 * 3600 = 54000 seconds either side of the fixture's time.
        EXPECT_NEAR(static_cast<double>(*a.modified), 1614834367, 15 * 3600);
        const ArchiveEntry& docs = listing.entries[1];
        EXPECT_TRUE(docs.isDirectory);
        EXPECT_EQ(docs.attributeText, "___D_");
        // A folder has no data, so no CRC is expected.
        EXPECT_FALSE(docs.crc32);
        const ArchiveEntry& readme = listing.entries[2];
        EXPECT_EQ(readme.folder, "docs/");
        EXPECT_EQ(readme.crc32, crc32Of(std::string(300, 'r')));
        // headerAt holds where the hand-made writer put each header, so each offset must point at
        // its entry's header.
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            EXPECT_EQ(listing.entries[i].offset, c.archive.headerAt[i]);
        }
        // Cell 2 is the packed size, cell 4 the ratio and cell 8 the CRC as eight uppercase hex
        // digits.
        const auto cells = archiveRowCells(a);
        EXPECT_EQ(cells[2], "6");
        EXPECT_EQ(cells[4], "0%");
        EXPECT_EQ(cells[8], "363A3020");

        // 7z, which reads RAR itself, tests the data against the CRCs and agrees on the fields.
        if (haveCommand("7z")) {
            // c.what[4] is the digit of "RAR 4" or "RAR 5", giving pack4.rar and pack5.rar.
            const fs::path file =
                folder.put(std::string("pack") + c.what[4] + ".rar", c.archive.bytes);
            EXPECT_TRUE(runIn(folder.path(), "7z t '" + file.string() + "'"));
            auto fields = sevenZipFields(file);
            for (const ArchiveEntry& entry : listing.entries) {
                // Folders are skipped because they carry neither packed data nor a CRC to compare.
                if (entry.isDirectory) {
                    continue;
                }
                const std::string path = entry.path;
                // operator[] yields an empty string for a path 7z did not list, so such an entry
                // fails the comparison instead of throwing.
                EXPECT_EQ(fields[path]["Packed Size"], std::to_string(*entry.packedSize)) << path;
                EXPECT_EQ(fields[path]["CRC"], archiveRowCells(entry)[8]) << path;
            }
        }
    }
}

TEST(RarHeaders, UnicodeAndCodePageNames) {
    const std::u16string japanese = u"docs\\\u65E5\u672C.txt";
    // The first name's stored form is a placeholder and its Unicode form is given separately; the
    // second has only a one-byte code-page form, which must come out as two UTF-8 bytes.
    const hand::Archive archive =
        hand::rar4({{"docs\\??.txt", "x"}, {"gr\x81n.txt", "y"}}, false, {japanese});
    const ArchiveListing listing = listArchiveBytes(bytesOf(archive.bytes), "names.rar");
    ASSERT_FALSE(listing.error) << listing.error->message;
    EXPECT_EQ(pathsOf(listing),
              (std::vector<std::string>{"docs/\xE6\x97\xA5\xE6\x9C\xAC.txt", "gr\xC3\xBCn.txt"}));
}

// Damage keeps what came before it; encrypted headers, a stub in front and a cut all say so.
TEST(RarHeaders, DamageEncryptionAndSelfExtractingStubs) {
    const hand::Archive rar4 = hand::rar4(RarFiles);
    const hand::Archive rar5 = hand::rar5({{"a.txt", "hello\n"}, {"b.txt", "bee"}});
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::size_t entries;
        int error; // 0: none
    };
    // Flips a byte at the very start of the second header, so that header fails its checksum and
    // only the first entry survives.
    std::string badCrc = rar4.bytes;
    badCrc[rar4.headerAt[1]] ^= 0x55;
    std::string badRar5 = rar5.bytes;
    // Flips a byte nine into the second RAR 5 header, inside the bytes its checksum covers.
    badRar5[rar5.headerAt[1] + 9] ^= 0x55;
    // The data starts like an executable and the archive sits 3002 bytes in, so it is found only
    // by searching past the stub.
    const std::string stub = "MZ" + std::string(3000, '\x90');
    // A cut in the last entry's data still lists all three headers yet reports EINVAL; a cut
    // inside a header keeps only the entries before it.
    const Case cases[] = {
        {"RAR 4 cut in the last entry's data", rar4.bytes.substr(0, rar4.headerAt[2] + 60), "x.rar",
         3, EINVAL},
        {"RAR 4 header checksum", badCrc, "x.rar", 1, EINVAL},
        {"RAR 5 header checksum", badRar5, "x.rar", 1, EINVAL},
        {"RAR 5 cut in a header", rar5.bytes.substr(0, rar5.headerAt[1] + 5), "x.rar", 1, EINVAL},
        {"RAR 4 encrypted headers", hand::rar4(RarFiles, true).bytes, "x.rar", 0, EACCES},
        {"RAR 5 encrypted headers", hand::rar5({}, true).bytes, "x.rar", 0, EACCES},
        {"RAR 4 behind a stub", stub + rar4.bytes, "x.exe", 3, 0},
        {"RAR 5 behind a stub", stub + rar5.bytes, "x.exe", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveListing listing = listArchiveBytes(bytesOf(c.bytes), c.name);
        EXPECT_EQ(listing.entries.size(), c.entries);
        // Code 0 stands for no error, so one comparison covers both the clean and the damaged
        // cases.
        EXPECT_EQ(listing.error ? listing.error->code : 0, c.error);
        if (c.error == EACCES) {
            // Encrypted headers hide every name, so no entries are listed and the message is the
            // fixed one for encrypted names.
            EXPECT_EQ(listing.error->message, EncryptedNamesMessage);
        }
        if (!listing.entries.empty()) {
            EXPECT_EQ(listing.entries[0].path, "a.txt");
        }
    }
    // Behind a stub, offsets count from the start of the file.
    const ArchiveListing exe = listArchiveBytes(bytesOf(stub + rar5.bytes), "x.exe");
    EXPECT_EQ(exe.type, ArchiveType::RarExe);
    ASSERT_EQ(exe.entries.size(), 2u);
    // stub.size() is 2 + 3000 = 3002, so the second entry is expected at 3002 + headerAt[1].
    EXPECT_EQ(exe.entries[1].offset, stub.size() + rar5.headerAt[1]);
}

// LHA: libarchive lists, each header gives packed size and CRC-16, shown as four digits.
TEST(LhaHeaders, PackedSizeAndCrc16AtEveryLevel) {
    const std::vector<hand::File> files = {{"a.txt", "hello\n"}, {"b.bin", std::string(1000, 'b')}};
    TempFolder folder;
    // Each LHA header level is checked, since each lays out its sizes and CRC differently.
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const hand::Archive archive = hand::lha(files, level);
        const fs::path file = folder.put("pack" + std::to_string(level) + ".lzh", archive.bytes);
        const ArchiveListing listing = listArchive(file);
        ASSERT_FALSE(listing.error) << listing.error->message;
        EXPECT_EQ(listing.type, ArchiveType::Lzh);
        ASSERT_EQ(pathsOf(listing), (std::vector<std::string>{"a.txt", "b.bin"}));
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ArchiveEntry& entry = listing.entries[i];
            EXPECT_EQ(entry.offset, archive.headerAt[i]);
            // The hand-made archives store data unpacked, so the packed size is the data's length:
            // 6 and 1000.
            EXPECT_EQ(entry.packedSize, files[i].data.size());
            EXPECT_EQ(entry.crc16, hand::crc16Of(files[i].data));
            // LHA carries only a CRC-16, so no CRC-32 is expected.
            EXPECT_FALSE(entry.crc32);
        }
        // Five bytes hold four hex digits and the terminator; %04X pads a small value such as 0xA3
        // to "00A3".
        char crc[5];
        std::snprintf(crc, sizeof crc, "%04X", hand::crc16Of("hello\n"));
        EXPECT_EQ(archiveRowCells(listing.entries[0])[8], crc);
        if (haveCommand("7z")) {
            EXPECT_TRUE(runIn(folder.path(), "7z t '" + file.string() + "'"));
            EXPECT_EQ(sevenZipFields(file)["b.bin"]["Packed Size"], "1000");
        }
    }
    // A header whose sizes run past the file gives no made-up fields.
    const hand::Archive archive = hand::lha(files, 1);
    // Ending 24 bytes into the second header must keep the first entry and raise an error instead
    // of inventing fields.
    std::string cut = archive.bytes.substr(0, archive.headerAt[1] + 24);
    const ArchiveListing listing = listArchiveBytes(bytesOf(cut), "cut.lzh");
    ASSERT_FALSE(listing.entries.empty());
    EXPECT_TRUE(listing.error);
}

// gcab -c stores, -z compresses with MSZIP: a folder's data blocks, shared out by size.
TEST(CabHeaders, FolderPackedSizeSharedOutAndNoCrc) {
    if (!haveCommand("gcab")) {
        GTEST_SKIP() << "gcab makes the cabinets";
    }
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    folder.put("a.txt", text);
    fs::create_directory(folder.path() / "docs");
    folder.put("docs/readme.txt", "read me\n");
    // The time is given without a zone, so it is local time, which is what the date cell is
    // expected to show.
    ASSERT_TRUE(runIn(folder.path(), "touch -d '2021-03-04 05:06:06' a.txt docs/readme.txt && "
                                     "gcab -c stored.cab a.txt docs/readme.txt && "
                                     "gcab -c -z packed.cab a.txt docs/readme.txt"));
    for (const char* name : {"stored.cab", "packed.cab"}) {
        SCOPED_TRACE(name);
        const std::string bytes = readFile(folder.path() / name);
        const ArchiveListing listing = listArchive(folder.path() / name);
        ASSERT_FALSE(listing.error) << listing.error->message;
        EXPECT_EQ(listing.type, ArchiveType::Cab);
        ASSERT_EQ(pathsOf(listing), (std::vector<std::string>{"a.txt", "docs/readme.txt"}));
        EXPECT_EQ(pathsOf(listing), libarchivePaths(bytes));
        // Only the stored cabinet must have packed sizes equal to unpacked ones.
        const bool stored = name[0] == 's';
        std::uint64_t unpacked = 0;
        std::uint64_t packed = 0;
        std::uint64_t records = 0;
        for (const ArchiveEntry& entry : listing.entries) {
            EXPECT_FALSE(entry.crc32);
            EXPECT_EQ(archiveRowCells(entry)[8], "");
            EXPECT_EQ(entry.method, stored ? "Stored" : "MSZIP");
            EXPECT_EQ(entry.attributeText, "____A");
            ASSERT_TRUE(entry.offset);
            // The offset is the file's record: the name follows its 16 bytes.
            EXPECT_EQ(bytes.substr(*entry.offset + 16, entry.path.size()),
                      entry.name == "readme.txt" ? "docs\\readme.txt" : entry.path);
            if (stored) {
                EXPECT_EQ(entry.packedSize, entry.unpackedSize);
            }
            unpacked += *entry.unpackedSize;
            packed += *entry.packedSize;
            // Each file record is 16 bytes, then the name and its terminating zero byte.
            records += 16 + entry.path.size() + 1;
        }
        // One folder; each data block holds up to 32 KiB and has an 8-byte header.
        const std::uint64_t blocks = (unpacked + 32767) / 32768;
        // The cabinet header takes 36 bytes and the one folder entry 8; what remains after the
        // records and block headers is the packed data.
        EXPECT_EQ(packed, bytes.size() - 36 - 8 - records - 8 * blocks);
        // Each file's share is its part of the folder, to the byte.
        for (const ArchiveEntry& entry : listing.entries) {
            // A file's share is the packed total times its part of the unpacked total, and it must
            // be within a byte of that.
            const double share = static_cast<double>(packed) *
                                 static_cast<double>(*entry.unpackedSize) /
                                 static_cast<double>(unpacked);
            EXPECT_LT(std::abs(static_cast<double>(*entry.packedSize) - share), 1.0) << entry.path;
        }
        ASSERT_TRUE(listing.entries[0].modified);
        EXPECT_EQ(archiveDateText(*listing.entries[0].modified), "03/04/21 05:06 am");
    }
    const std::string bytes = readFile(folder.path() / "packed.cab");
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {{"cut in the file records", bytes.substr(0, 60)},
                   {"cut in the data", bytes.substr(0, bytes.size() - 100)}};
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        const ArchiveListing listing = listArchiveBytes(bytesOf(c.bytes), "x.cab");
        ASSERT_TRUE(listing.error);
        EXPECT_NE(listing.error->message.find("cabinet"), std::string::npos);
    }
}

// 7z's technical listing: CRCs, methods, and a solid block's packed size shared out.
TEST(SevenZipListing, PackedSizesAndCrcsFromSevenZip) {
    if (!haveCommand("7z")) {
        GTEST_SKIP() << "7z is needed";
    }
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    folder.put("a.txt", text);
    folder.put("b.txt", text + text);
    folder.put("c.txt", "short\n");
    ASSERT_TRUE(runIn(folder.path(), "7z a solid.7z a.txt b.txt c.txt && "
                                     "7z a -ms=off loose.7z a.txt b.txt c.txt"));
    for (const char* name : {"solid.7z", "loose.7z"}) {
        SCOPED_TRACE(name);
        const fs::path file = folder.path() / name;
        const ArchiveListing listing = listArchive(file);
        ASSERT_FALSE(listing.error) << listing.error->message;
        ASSERT_EQ(listing.entries.size(), 3u);
        auto fields = sevenZipFields(file);
        std::uint64_t reported = 0;
        std::uint64_t shared = 0;
        for (const ArchiveEntry& entry : listing.entries) {
            const auto& own = fields[entry.path];
            // An empty Packed Size counts as 0, so the sum of 7z's fields is compared with the sum
            // of the shares.
            reported += own.at("Packed Size").empty() ? 0 : std::stoull(own.at("Packed Size"));
            shared += entry.packedSize.value_or(0);
            EXPECT_EQ(entry.crc32, crc32Of(readFile(folder.path() / entry.path)));
            EXPECT_EQ(entry.method.substr(0, 5), "LZMA2");
            EXPECT_EQ(entry.attributeText, "____A");
            // Without a solid block each file's packed size is its own and must match 7z's
            // exactly.
            if (name[0] == 'l') {
                EXPECT_EQ(std::to_string(*entry.packedSize), own.at("Packed Size"));
            }
        }
        EXPECT_EQ(shared, reported);
    }
    // In the solid block the larger file has the larger share.
    const ArchiveListing solid = listArchive(folder.path() / "solid.7z");
    // Entry 1 is b.txt, twice the text of a.txt, so its share must be larger.
    EXPECT_GT(*solid.entries[1].packedSize, *solid.entries[0].packedSize);
    // In memory libarchive lists 7-Zip, without packed sizes.
    const std::string bytes = readFile(folder.path() / "solid.7z");
    // Without a file to hand to 7z the listing comes from libarchive, which names the method
    // "7-Zip".
    const ArchiveListing inMemory = listArchiveBytes(bytesOf(bytes), "solid.7z");
    ASSERT_EQ(inMemory.entries.size(), 3u);
    EXPECT_EQ(inMemory.entries[0].method, "7-Zip");
}

} // namespace
} // namespace lumetra
