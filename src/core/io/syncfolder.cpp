/*
 * Opens the folder as a directory and fsyncs it; if the open fails nothing is synced, and fsync's
 * own result is ignored.
 */
#include "core/io/syncfolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumetra {

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace lumetra
