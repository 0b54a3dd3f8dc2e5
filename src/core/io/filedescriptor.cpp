/*
 * Wraps a read-only descriptor that is closed with its owner. It opens only regular files, never
 * blocking in open, and reads with retries after interruptions and short reads.
 */
#include "core/io/filedescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumetra {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Result<FileDescriptor> FileDescriptor::openForReading(const std::filesystem::path& path) {
    // Non-blocking, so that a FIFO without a writer cannot hold the caller in open(); the flag
    // is cleared again once the file has proved to be a regular one.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.m_fd < 0) {
        return Error{errno, {}};
    }
    struct stat status {};
    // On each early return, file is destroyed and closes the descriptor it already holds.
    if (::fstat(file.m_fd, &status) != 0) {
        return Error{errno, {}};
    }
    if (S_ISDIR(status.st_mode)) {
        return Error{EISDIR, {}};
    }
    if (!S_ISREG(status.st_mode)) {
        return Error{ENODEV, {}};
    }
    const int flags = ::fcntl(file.m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Error{errno, {}};
    }
    return file;
}

Result<std::size_t> FileDescriptor::readUpTo(void* buffer, std::size_t size) const {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    // Short reads are retried until the buffer is full or read returns 0: asking for 10 bytes of a
    // 6-byte file reads 6, then 0, and returns 6.
    while (done < size) {
        const ssize_t count = ::read(m_fd, bytes + done, size - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{errno, {}};
        }
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

} // namespace lumetra
