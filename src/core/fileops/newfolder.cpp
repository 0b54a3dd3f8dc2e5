/*
 * Tries names in order and lets mkdir() itself decide whether each is free, so no earlier
 * existence check can go stale.
 */
#include "core/fileops/newfolder.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace lumetra {

Result<std::filesystem::path> createNewFolder(const std::filesystem::path& folder) {
    // With New Folder and New Folder (2) taken, number 3 gives New Folder (3).
    for (unsigned long number = 1;; ++number) {
        const std::string name =
            number == 1 ? "New Folder" : "New Folder (" + std::to_string(number) + ")";
        const std::filesystem::path path = folder / name;
        if (::mkdir(path.c_str(), 0777) == 0)
            return path;
        if (errno != EEXIST)
            return fileError("Cannot create folder", path, errno);
    }
}

} // namespace lumetra
