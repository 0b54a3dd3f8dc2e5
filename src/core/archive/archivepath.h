#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// An entry name as stored in an archive, made into the path the listing shows and extraction
// matches members against: UTF-8 kept as it is, any other bytes read as code page 437 (the DOS
// archivers' names), cut at a NUL, leading "./" removed. Listing and extraction both go through
// here, so a member path from a listing finds its entry again.
std::string normalizeEntryPath(std::string_view raw);

// Free text from an archive (comments): UTF-8 kept, other bytes read as code page 437.
std::string archiveTextToUtf8(std::string_view raw);

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

// False for a path that could leave the folder it is extracted into: empty, absolute, or with a
// ".." component anywhere (even "a/../b", which libarchive's own check refuses as well).
bool isSafeEntryPath(std::string_view path);

// The last component, without a trailing '/'.
std::string_view entryBaseName(std::string_view path);

} // namespace lumetra
