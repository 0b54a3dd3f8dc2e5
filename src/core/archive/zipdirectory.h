#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/bytesource.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumetra {

// Where a zip's central directory lies, found from its end record (and the ZIP64 one).
struct ZipEnd {
    std::uint64_t directoryStart = 0; // file offset of the first central header
    std::uint64_t directoryLimit = 0; // the end record (or ZIP64 end record) that follows it
    std::uint64_t entryCount = 0;     // as the end record states
    // Bytes in front of the zip data, such as a self-extracting stub: the difference between
    // where the directory is and where the end record says it is. Added to stored offsets.
    std::uint64_t shift = 0;
    std::string comment;
    bool multiDisk = false;
};

// The end record nearest the end of the bytes whose directory really starts with a central
// header; nullopt when there is none (not a zip, or one cut short).
std::optional<ZipEnd> findZipEnd(std::span<const std::uint8_t> bytes);
std::optional<ZipEnd> findZipEnd(const ByteSource& source);

// Lists a zip from its central directory alone: every field of ArchiveEntry, entries reported
// to onEntry (when set) as they are read. Lengths, counts and offsets that run past the
// directory or the file end the listing or are left out, with listing.error saying so; so
// does a file that has become shorter since end was found.
void readZipDirectory(std::span<const std::uint8_t> bytes, const ZipEnd& end,
                      ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry);
void readZipDirectory(const ByteSource& source, const ZipEnd& end, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry);

// "Stored", "Deflated", "BZip2", ... for a ZIP compression method number.
std::string zipMethodName(std::uint16_t method);

} // namespace lumetra
