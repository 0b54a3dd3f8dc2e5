#pragma once

#include "core/fileops/filesystemcalls.h"
#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Moves a file, folder or symbolic link (the link itself) to the desktop's trash, where file
// managers list it and can restore it: the home trash when the entry is on the home trash's
// file system, else the trash at the top of the entry's own file system. The entry is only ever
// renamed, never copied; an entry no trash on its file system can take fails. Error codes are
// errno values.
Status moveToTrash(const std::filesystem::path& path,
                   FileSystemCalls& calls = FileSystemCalls::real());

} // namespace lumetra
