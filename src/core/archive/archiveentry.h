#pragma once

#include "core/archive/archivetype.h"
#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// DOS attribute bits as ArchiveEntry::attributes holds them.
inline constexpr std::uint32_t DosReadOnly = 0x01;
inline constexpr std::uint32_t DosHidden = 0x02;
inline constexpr std::uint32_t DosSystem = 0x04;
inline constexpr std::uint32_t DosDirectory = 0x10;
inline constexpr std::uint32_t DosArchive = 0x20;

// One row of an archive listing. Optional fields are empty where the format does not store them.
struct ArchiveEntry {
    std::string path;   // full name in the archive, '/' separators; folders end in '/'
    std::string name;   // without its folder
    std::string folder; // its folder, ending in '/', empty at the top
    // Formats that compress several entries as one block (solid 7-Zip, CAB folders) store the
    // block's packed size only; each entry shows its share, in proportion to its size.
    std::optional<std::uint64_t> packedSize;
    std::optional<std::uint64_t> unpackedSize;
    std::optional<std::int64_t> modified; // seconds since the epoch, UTC
    // DOS attribute bits: the ZIP external attributes' low byte when made on DOS or Windows,
    // otherwise derived from the Unix mode (read-only without write bits, directory, archive
    // for files).
    std::optional<std::uint32_t> attributes;
    std::string attributeText; // dosAttributeText(attributes), empty when attributes is
    std::optional<std::uint32_t> crc32;
    std::optional<std::uint16_t> crc16; // LHA stores a CRC-16 instead
    // ZIP: the local header's file offset. Tar, cpio, LHA: the header's position in the
    // (decompressed) stream. RAR: the file header's offset; CAB: the file record's. UU: the
    // begin line. Formats lsar lists: the data's offset.
    std::optional<std::uint64_t> offset;
    bool encrypted = false;
    std::string comment; // the ZIP entry comment (or what lsar reports)
    // ZIP: the central directory's method ("Stored", "Deflated", "AES", ...). Others: the
    // compression filter libarchive names ("gzip"), else its format name ("7-Zip",
    // "lha -lh5-"); 7z's method ("LZMA2:24k"); RAR's level ("Normal"); CAB's compression
    // ("MSZIP", "LZX:21"); lsar's compression name; "UUEncode" and the like.
    std::string method;
    bool isDirectory = false;
};

// The listing error of an archive whose headers are encrypted.
inline constexpr const char* EncryptedNamesMessage =
    "The archive's names are encrypted: it cannot be listed without its password.";

struct ArchiveListing {
    ArchiveType type = ArchiveType::Unknown;
    std::vector<ArchiveEntry> entries;
    std::string archiveComment;
    // The damage or failure that ended the listing; the entries read before it are kept.
    std::optional<Error> error;
};

// Sets path, name, folder and isDirectory from a full entry name; a trailing '/' or
// isDirectory makes a folder entry, whose path then ends in '/'.
void setEntryPath(ArchiveEntry& entry, std::string path, bool isDirectory = false);

// Sets attributes and attributeText.
void setEntryAttributes(ArchiveEntry& entry, std::uint32_t dosAttributes);

// DOS attributes for a Unix mode (st_mode bits).
std::uint32_t dosAttributesFromMode(std::uint32_t mode);

// Letters for the attributes in the order R (read-only), H (hidden), S (system), D (directory),
// A (archive), '_' for each one not set: "R___A" is a read-only file.
std::string dosAttributeText(std::uint32_t attributes);

} // namespace lumetra
