#include "core/fileops/pendingcopy.h"

#include "core/fileops/freedestination.h"
#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"
#include "core/io/temporaryfile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

// Pieces small enough that the progress is told often and a cancel is felt soon.
constexpr std::size_t KernelChunk = std::size_t{16} << 20;
constexpr std::size_t BufferChunk = std::size_t{1} << 20;
constexpr std::uint64_t WritebackChunk = std::uint64_t{8} << 20;

// Where the kernel cannot copy between these two files, read() and write() can.
bool kernelCopyUnavailable(int code) {
    return code == EXDEV || code == ENOSYS || code == EINVAL || code == EOPNOTSUPP;
}

Status writeAll(int fd, const std::uint8_t* bytes, std::size_t size,
                const std::filesystem::path& destination, FileSystemCalls& calls) {
    while (size > 0) {
        const ssize_t written = calls.write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError("Cannot write file", destination, errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return success();
}

class DataCopy {
public:
    DataCopy(const std::filesystem::path& source, const std::filesystem::path& destination,
             FileSystemCalls& calls)
        : m_source(source), m_destination(destination), m_calls(calls) {}

    // Copies from the source's offset to its end, telling progress after each piece.
    Status run(const FileDescriptor& from, int to, std::uint64_t total,
               const CopyProgress& progress) {
        std::uint64_t done = 0;
        std::uint64_t written = 0; // sent on to the disk
        for (;;) {
            const Result<std::size_t> count =
                m_inKernel ? kernelPiece(from, to, done) : bufferedPiece(from, to);
            if (!count) {
                return count.error();
            }
            if (*count == 0) {
                return success();
            }
            done += *count;
            // A large copy goes on to the disk while it is made, not all at the flush at its end:
            // the two overlap, and the progress shown is what the disk has taken.
            if (done - written >= WritebackChunk) {
                ::sync_file_range(to, static_cast<off_t>(written),
                                  static_cast<off_t>(done - written), SYNC_FILE_RANGE_WRITE);
                written = done;
            }
            if (progress && progress(done, total) == CopyStep::Cancel) {
                return fileError("Cannot copy file", m_source, ECANCELED);
            }
        }
    }

private:
    // copy_file_range(): no trip through user space, and shared extents where the file system
    // offers reflinks. The first refusal hands the rest to the buffer.
    Result<std::size_t> kernelPiece(const FileDescriptor& from, int to, std::uint64_t done) {
        ssize_t copied = -1;
        do {
            copied = m_calls.copyFileRange(from.get(), to, KernelChunk);
        } while (copied < 0 && errno == EINTR);
        if (copied < 0 && !kernelCopyUnavailable(errno)) {
            return fileError("Cannot write file", m_destination, errno);
        }
        // A file that reports no size, as in /proc, may still have content that read() sees.
        if (copied < 0 || (copied == 0 && done == 0)) {
            m_inKernel = false;
            return bufferedPiece(from, to);
        }
        return static_cast<std::size_t>(copied);
    }

    Result<std::size_t> bufferedPiece(const FileDescriptor& from, int to) {
        if (!m_buffer) {
            m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(BufferChunk);
        }
        const Result<std::size_t> count = from.readUpTo(m_buffer.get(), BufferChunk);
        if (!count) {
            return fileError("Cannot read file", m_source, count.error().code);
        }
        if (Status written = writeAll(to, m_buffer.get(), *count, m_destination, m_calls);
            !written) {
            return written.error();
        }
        return *count;
    }

    const std::filesystem::path& m_source;
    const std::filesystem::path& m_destination;
    FileSystemCalls& m_calls;
    bool m_inKernel = true;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

} // namespace

PendingCopy::PendingCopy(int fd, std::filesystem::path temporary, std::filesystem::path destination,
                         FileSystemCalls& calls)
    : m_fd(fd), m_temporary(std::move(temporary)), m_destination(std::move(destination)),
      m_calls(&calls) {}

PendingCopy::PendingCopy(PendingCopy&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_temporary(std::move(other.m_temporary)),
      m_destination(std::move(other.m_destination)), m_calls(other.m_calls) {
    other.m_temporary.clear();
}

PendingCopy::~PendingCopy() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

Result<PendingCopy> PendingCopy::start(const std::filesystem::path& destination,
                                       FileSystemCalls& calls) {
    const std::filesystem::path folder =
        destination.has_parent_path() ? destination.parent_path() : ".";
    const int unnamed = calls.openUnnamedFile(folder);
    if (unnamed >= 0) {
        return PendingCopy(unnamed, {}, destination, calls);
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return fileError("Cannot write file", destination, errno);
    }
    std::filesystem::path temporary;
    const int named = createTemporaryFile(folder, 0600, temporary);
    if (named < 0) {
        return fileError("Cannot write file", destination, -named);
    }
    return PendingCopy(named, std::move(temporary), destination, calls);
}

Result<PendingCopy> PendingCopy::write(const std::filesystem::path& source,
                                       const std::filesystem::path& destination,
                                       const CopyProgress& progress, FileSystemCalls& calls) {
    const Result<FileDescriptor> from = FileDescriptor::openForReading(source);
    if (!from) {
        return fileError("Cannot open file", source, from.error().code);
    }
    struct stat status {};
    if (::fstat(from->get(), &status) != 0) {
        return fileError("Cannot open file", source, errno);
    }
    if (Status vacant = checkDestinationFree(source, status, destination); !vacant) {
        return vacant.error();
    }
    Result<PendingCopy> pending = start(destination, calls);
    if (!pending) {
        return pending.error();
    }
    const int to = pending->fd();
    // Before any content, so that a private file is never readable by others under a temporary
    // name; the descriptor stays writable whatever the bits.
    if (::fchmod(to, status.st_mode & 0777) != 0) {
        return fileError("Cannot write file", destination, errno);
    }
    const auto total = static_cast<std::uint64_t>(status.st_size);
    if (Status copied = DataCopy(source, destination, calls).run(*from, to, total, progress);
        !copied) {
        return copied.error();
    }
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::futimens(to, times) != 0) {
        return fileError("Cannot write file", destination, errno);
    }
    return pending;
}

Status PendingCopy::publish() {
    if (m_temporary.empty()) {
        return linkUnnamed() == 0 ? success()
                                  : fileError("Cannot write file", m_destination, errno);
    }
    if (::linkat(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_destination.c_str(), 0) == 0) {
        return success(); // the destructor removes the temporary name
    }
    // File systems without hard links (FAT) may still rename without replacing.
    if ((errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) &&
        m_calls->renameNoReplace(m_temporary, m_destination) == 0) {
        m_temporary.clear();
        return success();
    }
    return fileError("Cannot write file", m_destination, errno);
}

int PendingCopy::linkUnnamed() const {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const int linked =
        ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_destination.c_str(), AT_SYMLINK_FOLLOW);
    if (linked == 0 || errno != ENOENT) {
        return linked;
    }
    // Without /proc the descriptor names the file itself, which takes CAP_DAC_READ_SEARCH.
    return ::linkat(m_fd, "", AT_FDCWD, m_destination.c_str(), AT_EMPTY_PATH);
}

} // namespace lumetra
