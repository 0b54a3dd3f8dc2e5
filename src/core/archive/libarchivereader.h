#pragma once

#include "core/archive/archivetype.h"

#include <memory>
#include <string>

struct archive;
struct archive_entry;

namespace lumetra {

struct ArchiveFree {
    void operator()(archive* reader) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveFree>;

// A libarchive reader that accepts the formats of type: GZip as one raw stream, zips with
// both of libarchive's readers (central directory first, local headers when it is missing)
// unless streamingZip asks for the local headers alone, Other by content or else as one raw
// stream (never as mtree), anything else by content.
ArchiveReader newArchiveReader(ArchiveType type, bool streamingZip = false);

// libarchive converts names between UTF-8 and the thread's character set and drops names it
// cannot convert, which in the "C" locale is every non-ASCII UTF-8 name. This switches the
// calling thread to C.UTF-8 for the scope (other threads keep theirs).
class ScopedUtf8Locale {
public:
    ScopedUtf8Locale();
    ~ScopedUtf8Locale();
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    void* m_previous = nullptr;
};

// The entry's name through normalizeEntryPath, a folder's ending in '/'.
std::string libarchiveEntryPath(archive_entry* entry);

// libarchive's last message for the reader, or a fallback.
std::string libarchiveError(archive* reader, const std::string& fallback);

} // namespace lumetra
