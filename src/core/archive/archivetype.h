#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace lumetra {

class FileBlockReader;

enum class ArchiveType {
    Unknown,
    Zip,
    ZipExe,
    Jar,
    Rar,
    RarExe,
    Cab,
    Lha,
    LhaExe,
    Lzh,
    LzhExe,
    Tar,
    GZip,
    TarGZip,
    Uue,
    SevenZip,
    Arj,
    ArjExe,
    Arc,
    ArcExe,
    Zoo,
    Bh,
    BhExe,
    Ace,
    AceExe,
    Other
};

// The kind of archive a file holds, told by its content: magic numbers at the start, and for an
// MZ executable an archive embedded in it (self-extracting). The extension only tells Jar from
// Zip, Lzh from Lha and TarGZip (.tar.gz, .tgz) from GZip. Other is a format libarchive reads
// that has no type of its own (bzip2, xz, cpio, ISO 9660, ...). Unknown for anything else and for
// files that cannot be read.
ArchiveType identifyArchive(const std::filesystem::path& path);

// The same for a file's bytes in memory; name stands for its file name (only its extension
// counts).
ArchiveType identifyArchiveBytes(std::span<const std::uint8_t> bytes, std::string_view name);
// The same for a file already open.
ArchiveType identifyArchiveIn(const FileBlockReader& file, std::string_view name);

// The enumerator's own spelling: "Zip", "ZipExe", "TarGZip", ...
std::string_view archiveTypeName(ArchiveType type);

// The index of extension (with or without its dot, any case) in the table of archive
// extensions, or -1. Indexes are stable: new extensions are only ever appended.
int isArchiveExt(std::string_view extension);

// Self-extracting types, whose archive starts somewhere inside an executable.
bool isSelfExtracting(ArchiveType type);

// ZIP archives, self-extracting ones and JAR files: their central directory describes them.
bool isZipFamily(ArchiveType type);

} // namespace lumetra
