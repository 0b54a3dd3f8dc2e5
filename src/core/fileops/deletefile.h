#pragma once

#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Deletes the folder entry path for good: a file, or a symbolic link itself (never what it leads
// to). A folder is refused (EISDIR) and a missing entry fails with ENOENT; messages read
// "Cannot delete file "<path>". <reason>".
Status deleteFile(const std::filesystem::path& path);

} // namespace lumetra
