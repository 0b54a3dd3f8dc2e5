#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace lumetra {

// What a save does with what its path names now.
enum class ExistingEntry {
    // Update the file the path leads to: symbolic links are followed to their final target,
    // and a file the user may not write is refused. Saves of the user's files.
    UpdateFile,
    // Put a new file in place of the folder entry, a link included, never writing through it.
    // Files made from outside content, such as extracted archive members.
    ReplaceEntry,
};

struct SaveTarget {
    // Where the content goes: the path with its symbolic links resolved.
    std::filesystem::path file;
    // The regular file there now; none for a new file.
    std::optional<struct stat> existing;
};

// Checks that a save to path can go ahead and finds the file it writes. Fails for a folder,
// a device or pipe, a dangling or looping link, and (UpdateFile) a file the effective user
// may not write; messages read "Cannot write file "<path>". <reason>".
Result<SaveTarget> findSaveTarget(const std::filesystem::path& path, ExistingEntry entry);

} // namespace lumetra
