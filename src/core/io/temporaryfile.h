#pragma once

#include <filesystem>
#include <sys/types.h>

namespace lumetra {

// Creates a new file in folder under a hidden name no other entry has, for content that is
// renamed or linked to its final name once complete. The name is short whatever the final one,
// so that a final name just within NAME_MAX still gets a temporary one. Returns the descriptor
// (read-write, close-on-exec) and sets path, or returns -errno.
int createTemporaryFile(const std::filesystem::path& folder, mode_t mode,
                        std::filesystem::path& path);

} // namespace lumetra
