#include "core/archive/archivetype.h"

#include "core/archive/bytesource.h"
#include "core/archive/crc32.h"
#include "core/archive/uudecode.h"
#include "core/archive/zipdirectory.h"
#include "core/bytes/littleendian.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

// How far into an executable an embedded archive is looked for; self-extracting stubs are far
// smaller.
constexpr std::uint64_t SelfExtractingWindow = 1 << 20;
// How far into a file a UU "begin" line is looked for: mail headers and text may come first,
// so as far as a UU file is listed at all. Each step reads a block that overlaps the one before
// by a margin, so that a begin line and the data line it needs are whole in one of them.
constexpr std::uint64_t UuSearchLimit = std::uint64_t{1} << 30;
constexpr std::uint64_t UuBlock = 1 << 20;
constexpr std::uint64_t UuOverlap = 64 * 1024;
// The start of a file that identification reads: the window and room for a header found at its
// end.
constexpr std::uint64_t HeadWindow = SelfExtractingWindow + 64 * 1024;

bool hasAt(Bytes bytes, std::uint64_t at, std::string_view magic) {
    return fits(bytes, at, magic.size()) &&
           std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The value of an octal field of a tar header, spaces and NULs ending it; -1 when malformed.
long long octalField(Bytes bytes, std::size_t at, std::size_t size) {
    std::size_t i = at;
    while (i < at + size && bytes[i] == ' ') {
        ++i;
    }
    long long value = 0;
    bool digits = false;
    for (; i < at + size && bytes[i] >= '0' && bytes[i] <= '7'; ++i) {
        value = value * 8 + (bytes[i] - '0');
        digits = true;
    }
    for (; i < at + size; ++i) {
        if (bytes[i] != ' ' && bytes[i] != 0) {
            return -1;
        }
    }
    return digits ? value : -1;
}

bool isTarHeader(Bytes bytes) {
    if (bytes.size() < 512) {
        return false;
    }
    if (hasAt(bytes, 257, "ustar")) {
        return true;
    }
    // Old (V7) headers have no magic: the checksum, summed with its own field as spaces.
    if (bytes[0] == 0) {
        return false;
    }
    const long long stored = octalField(bytes, 148, 8);
    long long sum = 8 * ' ';
    for (std::size_t i = 0; i < 512; ++i) {
        if (i < 148 || i >= 156) {
            sum += bytes[i];
        }
    }
    return stored == sum;
}

bool isLhaHeaderAt(Bytes bytes, std::uint64_t at) {
    if (!fits(bytes, at, 22) || bytes[at + 2] != '-' || bytes[at + 3] != 'l' ||
        (bytes[at + 4] != 'h' && bytes[at + 4] != 'z') || bytes[at + 6] != '-' ||
        !std::isalnum(bytes[at + 5])) {
        return false;
    }
    const std::uint8_t level = bytes[at + 20];
    if (level == 0 || level == 1) {
        // The header size byte counts from offset 2; the checksum adds those bytes up.
        const std::uint64_t size = bytes[at];
        if (size < 20 || !fits(bytes, at + 2, size)) {
            return false;
        }
        std::uint8_t sum = 0;
        for (std::uint64_t i = at + 2; i < at + 2 + size; ++i) {
            sum = static_cast<std::uint8_t>(sum + bytes[i]);
        }
        return sum == bytes[at + 1];
    }
    if (level == 2) {
        const std::uint64_t size = le16(bytes, at);
        return size >= 26 && fits(bytes, at, size);
    }
    return level == 3 && le16(bytes, at) == 4;
}

bool isArjHeaderAt(Bytes bytes, std::uint64_t at) {
    if (!fits(bytes, at, 4) || bytes[at] != 0x60 || bytes[at + 1] != 0xEA) {
        return false;
    }
    const std::uint64_t size = le16(bytes, at + 2);
    // The basic header is followed by its CRC-32.
    return size >= 30 && size <= 2600 && fits(bytes, at + 4, size + 4) &&
           crc32Update(0, bytes.subspan(at + 4, size)) == le32(bytes, at + 4 + size);
}

// ARC has a one-byte mark, so two headers in a row (or a header and the end mark) are asked for.
// The second header lies past the first one's data, anywhere in the file.
bool isArcHeaderAt(const ByteSource& file, std::uint64_t at) {
    const std::uint64_t fileSize = file.size();
    std::uint64_t header = at;
    std::vector<std::uint8_t> buffer;
    for (int count = 0; count < 2; ++count) {
        const Bytes bytes = file.view(header, 29, buffer);
        if (bytes.size() < 2 || bytes[0] != 0x1A) {
            return false;
        }
        const std::uint8_t method = bytes[1];
        if (method == 0) {
            return count > 0;
        }
        if (method > 11 || bytes.size() < 29) {
            return false;
        }
        std::uint64_t length = 0;
        while (length < 13 && bytes[2 + length] != 0) {
            const std::uint8_t c = bytes[2 + length];
            if (c <= ' ' || c >= 0x7F || std::islower(c)) {
                return false;
            }
            ++length;
        }
        if (length == 0 || length > 12) {
            return false;
        }
        const std::uint64_t packed = le32(bytes, 15);
        const std::uint64_t headerSize = method == 1 ? 25 : 29;
        if (packed > fileSize - header - headerSize) {
            return false;
        }
        header += headerSize + packed;
        if (header == fileSize) {
            return true;
        }
    }
    return true;
}

bool isZooAt(Bytes bytes, std::uint64_t at) {
    return hasAt(bytes, at, "ZOO ") && fits(bytes, at, 24) && le32(bytes, at + 20) == 0xFDC4A7DC;
}

bool isAceAt(Bytes bytes, std::uint64_t at) {
    return hasAt(bytes, at + 7, "**ACE**");
}

bool isBhAt(Bytes bytes, std::uint64_t at) {
    return hasAt(bytes, at, std::string_view("BH\x05\x07", 4));
}

bool isRarAt(Bytes bytes, std::uint64_t at) {
    return hasAt(bytes, at, std::string_view("Rar!\x1a\x07\x00", 7)) ||
           hasAt(bytes, at, std::string_view("Rar!\x1a\x07\x01\x00", 8));
}

// A local header with a plausible name, for zips inside executables without a usable end
// record.
bool isZipLocalHeaderAt(Bytes bytes, std::uint64_t at) {
    if (!hasAt(bytes, at, "PK\x03\x04") || !fits(bytes, at, 30)) {
        return false;
    }
    const std::uint64_t nameLength = le16(bytes, at + 26);
    if (nameLength == 0 || nameLength > 1024 || !fits(bytes, at + 30, nameLength) ||
        le16(bytes, at + 4) > 63) {
        return false;
    }
    for (std::uint64_t i = 0; i < nameLength; ++i) {
        if (bytes[at + 30 + i] < ' ') {
            return false;
        }
    }
    return true;
}

bool isOtherArchive(Bytes bytes) {
    static constexpr std::string_view Magics[] = {
        std::string_view("\xFD"
                         "7zXZ\x00",
                         6),                     // xz
        std::string_view("\x28\xB5\x2F\xFD", 4), // zstd
        std::string_view("\x04\x22\x4D\x18", 4), // lz4
        std::string_view("\x1F\x9D", 2),         // compress (.Z)
        "LZIP",
        "070707",                        // cpio, portable ASCII
        "070701",                        // cpio, new ASCII
        "070702",                        // cpio, new ASCII with checksums
        std::string_view("\xC7\x71", 2), // cpio, binary little-endian
        std::string_view("\x71\xC7", 2), // cpio, binary big-endian
        "!<arch>\n",
        "xar!",
        std::string_view("\xED\xAB\xEE\xDB", 4), // RPM
        "#mtree",
        "WARC/",
    };
    for (const std::string_view magic : Magics) {
        if (hasAt(bytes, 0, magic)) {
            return true;
        }
    }
    // bzip2: "BZh", the block size digit, then the first block's magic.
    if (hasAt(bytes, 0, "BZh") && bytes.size() > 9 && bytes[3] >= '1' && bytes[3] <= '9' &&
        hasAt(bytes, 4, std::string_view("\x31\x41\x59\x26\x53\x59", 6))) {
        return true;
    }
    // ISO 9660: the primary volume descriptor's identifier at sector 16.
    return hasAt(bytes, 0x8001, "CD001");
}

// head: the start of file, already read.
bool hasUuBegin(const ByteSource& file, Bytes head) {
    if (findUuBegin(head)) {
        return true;
    }
    std::vector<std::uint8_t> buffer;
    std::uint64_t at = 0;
    Bytes block = head;
    while (block.size() > UuOverlap && at + block.size() < std::min(file.size(), UuSearchLimit)) {
        // The next block starts at a line start inside the margin, or at the margin.
        const std::uint64_t margin = block.size() - UuOverlap;
        const auto lineEnd =
            std::find(block.begin() + static_cast<std::ptrdiff_t>(margin), block.end(), '\n');
        at += lineEnd == block.end() ? margin
                                     : static_cast<std::uint64_t>(lineEnd - block.begin()) + 1;
        block = file.view(at, UuBlock, buffer);
        if (findUuBegin(block)) {
            return true;
        }
    }
    return false;
}

// bytes: the start of file.
ArchiveType selfExtracting(const ByteSource& file, Bytes bytes) {
    if (findZipEnd(file)) {
        return ArchiveType::ZipExe;
    }
    const std::uint64_t end = std::min<std::uint64_t>(bytes.size(), SelfExtractingWindow);
    for (std::uint64_t at = 2; at < end; ++at) {
        switch (bytes[at]) {
        case 'R':
            if (isRarAt(bytes, at)) {
                return ArchiveType::RarExe;
            }
            break;
        case '-':
            if (isLhaHeaderAt(bytes, at - 2)) {
                return ArchiveType::LhaExe;
            }
            break;
        case 0x60:
            if (isArjHeaderAt(bytes, at)) {
                return ArchiveType::ArjExe;
            }
            break;
        case '*':
            if (at >= 7 && isAceAt(bytes, at - 7)) {
                return ArchiveType::AceExe;
            }
            break;
        case 'B':
            if (isBhAt(bytes, at)) {
                return ArchiveType::BhExe;
            }
            break;
        case 0x1A:
            if (isArcHeaderAt(file, at)) {
                return ArchiveType::ArcExe;
            }
            break;
        case 'P':
            if (isZipLocalHeaderAt(bytes, at)) {
                return ArchiveType::ZipExe;
            }
            break;
        default:
            break;
        }
    }
    return ArchiveType::Unknown;
}

constexpr std::array<std::string_view, 33> ArchiveExtensions = {
    "zip", "jar",  "rar", "cab",  "lha", "lzh", "tar", "gz",   "tgz", "uue",  "uu",
    "xxe", "b64",  "7z",  "arj",  "arc", "zoo", "bh",  "ace",  "bz2", "xz",   "tbz",
    "txz", "cpio", "iso", "tbz2", "taz", "z",   "lz",  "lzma", "zst", "tzst", "tlz"};

// Only the start of the file is looked at, but for the end record of a zip and the chain of
// ARC headers.
ArchiveType identify(const ByteSource& file, std::string_view name) {
    std::vector<std::uint8_t> buffer;
    const Bytes bytes = file.view(0, HeadWindow, buffer);
    const std::string lowerName = lowerCase(name);
    const auto nameIs = [&](std::string_view suffix) { return endsWith(lowerName, suffix); };
    if (bytes.size() < 2) {
        return ArchiveType::Unknown;
    }
    if (hasAt(bytes, 0, "PK\x03\x04") || hasAt(bytes, 0, "PK\x05\x06") ||
        hasAt(bytes, 0, "PK\x07\x08")) {
        return nameIs(".jar") ? ArchiveType::Jar : ArchiveType::Zip;
    }
    if (isRarAt(bytes, 0)) {
        return ArchiveType::Rar;
    }
    if (hasAt(bytes, 0, std::string_view("MSCF\0\0\0\0", 8))) {
        return ArchiveType::Cab;
    }
    if (hasAt(bytes, 0, "7z\xBC\xAF\x27\x1C")) {
        return ArchiveType::SevenZip;
    }
    if (hasAt(bytes, 0, "\x1F\x8B\x08")) {
        return nameIs(".tar.gz") || nameIs(".tgz") ? ArchiveType::TarGZip : ArchiveType::GZip;
    }
    if (isLhaHeaderAt(bytes, 0)) {
        return nameIs(".lzh") ? ArchiveType::Lzh : ArchiveType::Lha;
    }
    if (isArjHeaderAt(bytes, 0)) {
        return ArchiveType::Arj;
    }
    if (isZooAt(bytes, 0)) {
        return ArchiveType::Zoo;
    }
    if (isAceAt(bytes, 0)) {
        return ArchiveType::Ace;
    }
    if (isBhAt(bytes, 0)) {
        return ArchiveType::Bh;
    }
    if (hasAt(bytes, 0, "MZ")) {
        return selfExtracting(file, bytes);
    }
    if (isTarHeader(bytes)) {
        return ArchiveType::Tar;
    }
    if (isArcHeaderAt(file, 0)) {
        return ArchiveType::Arc;
    }
    if (isOtherArchive(bytes)) {
        return ArchiveType::Other;
    }
    if (hasUuBegin(file, bytes)) {
        return ArchiveType::Uue;
    }
    return ArchiveType::Unknown;
}

} // namespace

ArchiveType identifyArchiveBytes(Bytes bytes, std::string_view name) {
    return identify(ByteSource(bytes), name);
}

ArchiveType identifyArchiveIn(const FileBlockReader& file, std::string_view name) {
    return identify(ByteSource(file), name);
}

ArchiveType identifyArchive(const std::filesystem::path& path) {
    const auto file = openRegularFile(path);
    if (!file) {
        return ArchiveType::Unknown;
    }
    return identifyArchiveIn(*file, path.filename().string());
}

// Indexed by ArchiveType: the enumerator's own spelling.
constexpr std::array<std::string_view, static_cast<std::size_t>(ArchiveType::Other) + 1>
    ArchiveTypeNames{"Unknown", "Zip",      "ZipExe", "Jar",    "Rar",  "RarExe", "Cab",
                     "Lha",     "LhaExe",   "Lzh",    "LzhExe", "Tar",  "GZip",   "TarGZip",
                     "Uue",     "SevenZip", "Arj",    "ArjExe", "Arc",  "ArcExe", "Zoo",
                     "Bh",      "BhExe",    "Ace",    "AceExe", "Other"};

std::string_view archiveTypeName(ArchiveType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < ArchiveTypeNames.size() ? ArchiveTypeNames[index] : "Unknown";
}

int isArchiveExt(std::string_view extension) {
    if (!extension.empty() && extension[0] == '.') {
        extension.remove_prefix(1);
    }
    const std::string lower = lowerCase(extension);
    const auto found = std::find(ArchiveExtensions.begin(), ArchiveExtensions.end(), lower);
    return found == ArchiveExtensions.end()
               ? -1
               : static_cast<int>(std::distance(ArchiveExtensions.begin(), found));
}

bool isSelfExtracting(ArchiveType type) {
    switch (type) {
    case ArchiveType::ZipExe:
    case ArchiveType::RarExe:
    case ArchiveType::LhaExe:
    case ArchiveType::LzhExe:
    case ArchiveType::ArjExe:
    case ArchiveType::ArcExe:
    case ArchiveType::BhExe:
    case ArchiveType::AceExe:
        return true;
    default:
        return false;
    }
}

bool isZipFamily(ArchiveType type) {
    return type == ArchiveType::Zip || type == ArchiveType::ZipExe || type == ArchiveType::Jar;
}

} // namespace lumetra
