#pragma once

#include "core/archive/archiveentry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

using ArchiveEntrySink = std::function<void(const ArchiveEntry&)>;
// Polled while a listing runs; once it says true the listing stops with ECANCELED.
using ListingCancelled = std::function<bool()>;

// Lists the archive. onEntry (may be empty) gets each entry as soon as it is read, so a view can
// show the first rows before the listing is complete. ZIP comes from its central directory
// alone (libarchive's local-header reader only stands in when the directory is missing); RAR
// and CAB from their own headers; 7-Zip from 7z's technical listing when 7z is installed
// (packed sizes, CRCs, methods), else libarchive; LHA through libarchive with packed size and
// CRC-16 from each header; ARC, ARJ, ZOO and ACE from lsar when installed; UU files and gzip
// files are read directly; the rest through libarchive. A missing or unreadable file gives a
// listing with an error and no entries; a damaged archive keeps the entries read before the
// damage.
ArchiveListing listArchive(const std::filesystem::path& archive,
                           const ArchiveEntrySink& onEntry = {},
                           const ListingCancelled& cancelled = {});

// The same for bytes in memory, nameForType standing for the file name; never starts a process,
// so formats only lsar reads come back with an error and 7-Zip goes through libarchive.
ArchiveListing listArchiveBytes(std::span<const std::uint8_t> bytes, std::string_view nameForType,
                                const ArchiveEntrySink& onEntry = {});

// The name of a gzip file's content: the file name without ".gz" (or another extension);
// "NAME.out" when it has none.
std::string gzipContentName(std::string_view fileName);

} // namespace lumetra
