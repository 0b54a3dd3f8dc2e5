#pragma once

#include "core/result.h"

#include <filesystem>
#include <string>

namespace lumetra {

// Gives the file, folder or link entry the new name newName (bytes) in its own folder, never
// replacing an entry of that name (EEXIST). A name that is empty, "." or "..", or holds a '/'
// or a NUL byte is refused (EINVAL); renaming to the same name does nothing.
Status renameEntry(const std::filesystem::path& entry, const std::string& newName);

} // namespace lumetra
