/*
 * Finds a free name by creating each candidate with O_EXCL, so the check and the creation are one
 * atomic step.
 */
#include "core/fileops/newtextdocument.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace lumetra {

Result<std::filesystem::path> createNewTextDocument(const std::filesystem::path& folder) {
    for (unsigned long number = 1;; ++number) {
        const std::filesystem::path path =
            folder / ("NewTextDocument" + std::to_string(number) + ".txt");
        // 0666 is narrowed by the process umask; the descriptor is closed at once because the file
        // stays empty.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            return fileError("Cannot create file", path, errno);
        }
    }
}

} // namespace lumetra
