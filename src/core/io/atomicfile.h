#pragma once

#include "core/io/savetarget.h"
#include "core/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// Error codes from these functions are errno values (std::errc), so callers can tell a
// missing file (ENOENT) from other failures.

// The whole file as raw bytes. Fails when the file is missing, unreadable or a folder; the
// message reads "Cannot open file "<path>". <reason>".
Result<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file in one step through a ReplacementFile (which see for links, permissions and
// attributes): on failure the old file is untouched and the temporary file is gone. Creates
// the parent folder when missing.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           ExistingEntry entry = ExistingEntry::UpdateFile);

} // namespace lumetra
