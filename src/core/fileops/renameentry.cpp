/*
 * Renames a directory entry within its own folder through a rename that does not replace an
 * existing entry, after refusing names that cannot be used.
 */
#include "core/fileops/renameentry.h"

#include "core/fileops/filesystemcalls.h"
#include "core/io/fileerror.h"

#include <cerrno>

namespace lumetra {

Status renameEntry(const std::filesystem::path& entry, const std::string& newName) {
    // The explicit length keeps the NUL byte in the set of refused characters; the plain literal
    // would end before it.
    if (newName.empty() || newName == "." || newName == ".." ||
        newName.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        return fileError("Cannot rename file", entry, EINVAL);
    }
    const std::filesystem::path target = entry.parent_path() / newName;
    if (target == entry)
        return success();
    if (FileSystemCalls::real().renameNoReplace(entry, target) != 0)
        return fileError("Cannot rename file", entry, errno);
    return success();
}

} // namespace lumetra
