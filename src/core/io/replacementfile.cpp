#include "core/io/replacementfile.h"

#include "core/io/fileerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

// Unique within the process by the counter and across processes by the clock; a clash is
// caught by the exclusive open and retried.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(ticks) +
                             "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

// Makes the renames themselves durable; a failure here does not undo a completed save.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target, std::filesystem::path temporary,
                                 int fd)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_fd(fd) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_fd(std::exchange(other.m_fd, -1)) {
    other.m_temporary.clear();
}

ReplacementFile::~ReplacementFile() {
    discard();
}

void ReplacementFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

Result<ReplacementFile> ReplacementFile::create(const std::filesystem::path& target) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec))
        return fileError("Cannot write file", target, EISDIR);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path temporary = temporaryPathFor(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return ReplacementFile(target, std::move(temporary), fd);
        if (errno != EEXIST)
            return fileError("Cannot write file", target, errno);
    }
    return fileError("Cannot write file", target, EEXIST);
}

Status ReplacementFile::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // Linux writes at most about 2 GiB per call anyway.
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
        const ssize_t written = ::write(m_fd, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fileError("Cannot write file", m_target, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return success();
}

Status ReplacementFile::commit(const std::filesystem::path& backup) {
    // Keep the mode of the file being replaced, e.g. a file the user made private.
    struct stat old {};
    if (::stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    const bool synced = ::fsync(m_fd) == 0;
    const int syncErrno = errno;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed)
        return fileError("Cannot write file", m_target, synced ? errno : syncErrno);

    if (!backup.empty() && ::rename(m_target.c_str(), backup.c_str()) != 0)
        return fileError("Cannot create backup file", backup, errno);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int renameErrno = errno;
        if (!backup.empty())
            ::rename(backup.c_str(), m_target.c_str());
        return fileError("Cannot replace file", m_target, renameErrno);
    }
    m_temporary.clear();
    syncFolder(m_target.parent_path());
    return success();
}

} // namespace lumetra
