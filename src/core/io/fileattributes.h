#pragma once

#include <filesystem>
#include <sys/stat.h>

namespace lumetra {

// Gives the new file open as fd the owner, extended attributes (ACLs among them) and mode of
// the file at path, whose status is original. What the user may not set is left as it is.
// False when the owner or group could not be kept.
bool copyFileAttributes(const std::filesystem::path& path, const struct stat& original, int fd);

} // namespace lumetra
