#include "core/archive/archivetype.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

ArchiveType identifyText(const std::string& bytes, std::string_view name) {
    return identifyArchiveBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                name);
}

// A level-0 LHA archive of one stored (-lh0-) file; CRC-16 and header checksum are right.
std::string lhaArchive(const std::string& name, const std::string& data) {
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
    }
    const auto le = [](std::uint32_t value, int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    std::string header = "-lh0-" + le(size, 4) + le(size, 4) + le(0x5A21, 2) + le(0x5271, 2) +
                         "\x20" + std::string(1, '\0') + static_cast<char>(name.size()) + name +
                         le(crc, 2);
    std::uint8_t sum = 0;
    for (const char c : header) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    return static_cast<char>(header.size()) + std::string(1, static_cast<char>(sum)) + header +
           data + std::string(1, '\0');
}

// An MZ stub of 4 KiB as a self-extractor's code would be.
std::string mzStub() {
    std::string stub = "MZ";
    stub.resize(4096, '\x90');
    return stub;
}

TEST(ArchiveExtension, TableIgnoresCaseAndDot) {
    for (const std::string_view extension :
         {"zip", "jar", "rar", "cab", "lha", "lzh", "tar", "gz", "tgz", "uue", "uu",   "xxe", "b64",
          "7z",  "arj", "arc", "zoo", "bh",  "ace", "bz2", "xz", "tbz", "txz", "cpio", "iso"}) {
        const int index = isArchiveExt(extension);
        EXPECT_GE(index, 0) << extension;
        std::string upper(extension);
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(isArchiveExt("." + upper), index) << extension;
    }
    EXPECT_NE(isArchiveExt("zip"), isArchiveExt("jar"));
    for (const std::string_view other : {"", ".", "txt", ".exe", "tar.gz", "zipx", "z ip"}) {
        EXPECT_EQ(isArchiveExt(other), -1) << other;
    }
}

// Archives made by the Debian tools, told apart by content; the extension only splits
// Jar/Zip, Lzh/Lha and TarGZip/GZip.
TEST(IdentifyArchive, ArchivesMadeByTools) {
    struct Case {
        std::string file;
        std::string command;
        ArchiveType expected;
        std::string tool;
    };
    const std::vector<Case> cases = {
        {"pack.zip", "zip -q -r pack.zip a.txt docs", ArchiveType::Zip, "zip"},
        {"pack.jar", "zip -q pack.jar a.txt", ArchiveType::Jar, "zip"},
        {"zip.dat", "zip -q zip.dat a.txt", ArchiveType::Zip, "zip"},
        {"pack.tar", "tar cf pack.tar a.txt docs", ArchiveType::Tar, "tar"},
        {"old.tar", "tar --format=v7 -cf old.tar a.txt", ArchiveType::Tar, "tar"},
        {"pack.tar.gz", "tar czf pack.tar.gz a.txt", ArchiveType::TarGZip, "tar"},
        {"pack.TGZ", "tar czf pack.TGZ a.txt", ArchiveType::TarGZip, "tar"},
        {"a.txt.gz", "gzip -c a.txt > a.txt.gz", ArchiveType::GZip, "gzip"},
        {"pack.7z", "7z a pack.7z a.txt docs", ArchiveType::SevenZip, "7z"},
        {"pack.arj", "arj a pack.arj a.txt", ArchiveType::Arj, "arj"},
        {"pack.cab", "gcab -c pack.cab a.txt", ArchiveType::Cab, "gcab"},
        {"pack.lzh", "lha a pack.lzh a.txt", ArchiveType::Lzh, "lha"},
        {"a.uue", "uuencode a.txt a.txt > a.uue", ArchiveType::Uue, "uuencode"},
        {"a.b64", "uuencode -m a.txt a.txt > a.b64", ArchiveType::Uue, "uuencode"},
        {"mail.txt", "(printf 'Subject: x\\n\\n'; uuencode a.txt a.txt) > mail.txt",
         ArchiveType::Uue, "uuencode"},
        {"a.txt.bz2", "bzip2 -c a.txt > a.txt.bz2", ArchiveType::Other, "bzip2"},
        {"pack.cpio", "bsdtar --format cpio -cf pack.cpio a.txt", ArchiveType::Other, "bsdtar"},
        {"sfx.exe", "cat stub pack.zip > sfx.exe", ArchiveType::ZipExe, "zip"},
        {"sfxa.exe", "cat stub pack.zip > sfxa.exe && zip -q -A sfxa.exe", ArchiveType::ZipExe,
         "zip"},
        {"sfx-arj.exe", "cat stub pack.arj > sfx-arj.exe", ArchiveType::ArjExe, "arj"},
        {"notes.txt", "echo 'begin here, not an archive' > notes.txt", ArchiveType::Unknown, "sh"},
        {"plain.exe", "cp stub plain.exe", ArchiveType::Unknown, "sh"},
    };
    TempFolder folder;
    folder.put("a.txt", "hello\n");
    fs::create_directory(folder.path() / "docs");
    folder.put("docs/readme.txt", "read me\n");
    folder.put("stub", mzStub());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!haveCommand(c.tool)) {
            std::cout << "[ SKIPPED  ] " << c.file << ": " << c.tool << " is not installed\n";
            continue;
        }
        ASSERT_TRUE(runIn(folder.path(), c.command)) << c.command;
        EXPECT_EQ(archiveTypeName(identifyArchive(folder.path() / c.file)),
                  archiveTypeName(c.expected));
    }
}

TEST(IdentifyArchive, UnreadableFilesAreUnknown) {
    TempFolder folder;
    EXPECT_EQ(identifyArchive(folder.path() / "missing.zip"), ArchiveType::Unknown);
    EXPECT_EQ(identifyArchive(folder.put("empty.zip", "")), ArchiveType::Unknown);
    EXPECT_EQ(identifyArchive(folder.path()), ArchiveType::Unknown);
}

// Formats no Debian tool writes here, from their headers written by hand.
TEST(IdentifyArchive, HandMadeHeaders) {
    const std::string ace =
        std::string("\x12\x34\x1f\x00\x00\x00\x90", 7) + "**ACE**" + std::string(40, '\0');
    const std::string rar4 = std::string("Rar!\x1a\x07\x00", 7) + std::string(40, '\x11');
    const std::string rar5 = std::string("Rar!\x1a\x07\x01\x00", 8) + std::string(40, '\x11');
    const std::string lha = lhaArchive("hello.txt", "hello\n");
    std::string badLha = lha;
    badLha[1] = static_cast<char>(badLha[1] + 1);
    std::string zoo = "ZOO 2.10 Archive.\x1a";
    zoo.resize(20, '\0');
    zoo += std::string("\xdc\xa7\xc4\xfd", 4) + std::string(40, '\0');
    std::string arcHeader = "\x1a\x02HELLO.TXT";
    arcHeader.resize(15, '\0');
    arcHeader += std::string("\x06\x00\x00\x00", 4) + std::string(10, '\0') + "hello\n";
    const std::string arc = arcHeader + std::string("\x1a\x00", 2);
    const std::string bh = std::string("BH\x05\x07", 4) + std::string(40, '\0');

    const struct {
        std::string bytes;
        std::string name;
        ArchiveType expected;
    } cases[] = {
        {ace, "x.ace", ArchiveType::Ace},
        {mzStub() + ace, "x.exe", ArchiveType::AceExe},
        {rar4, "x.rar", ArchiveType::Rar},
        {rar5, "x.rar", ArchiveType::Rar},
        {mzStub() + rar4, "x.exe", ArchiveType::RarExe},
        {lha, "x.lha", ArchiveType::Lha},
        {lha, "x.LZH", ArchiveType::Lzh},
        {mzStub() + lha, "x.exe", ArchiveType::LhaExe},
        {badLha, "x.lzh", ArchiveType::Unknown},
        {zoo, "x.zoo", ArchiveType::Zoo},
        {arc, "x.arc", ArchiveType::Arc},
        {mzStub() + arc, "x.exe", ArchiveType::ArcExe},
        // One ARC mark byte and a name are not enough: the next header must follow.
        {arcHeader + "junk", "x.arc", ArchiveType::Unknown},
        {bh, "x.bh", ArchiveType::Bh},
        {mzStub() + bh, "x.exe", ArchiveType::BhExe},
        {std::string("MSCF\0\0\0\0", 8) + std::string(40, '\0'), "x.cab", ArchiveType::Cab},
        {std::string("\xFD"
                     "7zXZ\0",
                     6) +
             std::string(40, '\0'),
         "x.xz", ArchiveType::Other},
        {std::string(0x8001, '\0') + "CD001" + std::string(100, '\0'), "x.iso", ArchiveType::Other},
        {"MZ", "x.exe", ArchiveType::Unknown},
        {"P", "x.zip", ArchiveType::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(archiveTypeName(c.expected)) + " " + c.name);
        EXPECT_EQ(archiveTypeName(identifyText(c.bytes, c.name)), archiveTypeName(c.expected));
    }
}

} // namespace
} // namespace lumetra
