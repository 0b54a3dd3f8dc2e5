#include "core/io/temporaryfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace lumetra {

int createTemporaryFile(const std::filesystem::path& folder, mode_t mode,
                        std::filesystem::path& path) {
    // Unique within the process by the counter and across processes by the process id and the
    // clock; a clash is caught by the exclusive open and retried.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        path = folder / (".lumetra-" + std::to_string(::getpid()) + "-" + std::to_string(ticks) +
                         "-" + std::to_string(counter++) + ".tmp");
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            return -errno;
        }
    }
    return -EEXIST;
}

} // namespace lumetra
