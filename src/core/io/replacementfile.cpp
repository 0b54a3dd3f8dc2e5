/*
 * Saves a file through a complete temporary copy that is flushed with fsync. The copy is then
 * either renamed over the target or, for in-place saves, copied into the existing file after room
 * is reserved. create picks the way from the target findSaveTarget returns and from whether a
 * rename would keep owner and hard links. discard, also run by the destructor, closes the
 * descriptor and unlinks any temporary file still recorded. Clearing m_temporary is how a finished
 * or salvaged save keeps its file.
 */
#include "core/io/replacementfile.h"

#include "core/io/fileattributes.h"
#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"
#include "core/io/syncfolder.h"
#include "core/io/temporaryfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumetra {

namespace {

constexpr std::size_t CopyChunk = std::size_t{1} << 20;

Status writeAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset,
                const std::filesystem::path& path) {
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fileError("Cannot write file", path, errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return success();
}

// A backup of a file that is overwritten in place: a copy, since the file itself stays.
Status copyToBackup(const std::filesystem::path& file, const std::filesystem::path& backup) {
    const Result<FileDescriptor> source = FileDescriptor::openForReading(file);
    if (!source)
        return fileError("Cannot create backup file", backup, source.error().code);
    // The backup is itself written through a ReplacementFile with ReplaceEntry, so an older backup
    // is replaced only once the copy is complete.
    Result<ReplacementFile> copy = ReplacementFile::create(backup, ExistingEntry::ReplaceEntry);
    if (!copy)
        return copy.error();
    std::vector<std::uint8_t> buffer(CopyChunk);
    for (;;) {
        const Result<std::size_t> count = source->readUpTo(buffer.data(), buffer.size());
        if (!count)
            return fileError("Cannot create backup file", backup, count.error().code);
        if (Status written = copy.value().write({buffer.data(), *count}); !written)
            return written;
        // readUpTo is short only at end of file: a 2.5 MiB file reads 1, 1, then 0.5 MiB and
        // commits; a 2 MiB file ends with a read of 0 bytes.
        if (*count < buffer.size())
            return copy.value().commit();
    }
}

} // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target, std::filesystem::path temporary,
                                 int fd, bool inPlace)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_fd(fd), m_inPlace(inPlace) {
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_fd(std::exchange(other.m_fd, -1)), m_inPlace(other.m_inPlace) {
    // A moved-from path is left unspecified; clearing it keeps other's destructor from unlinking
    // the file this object now owns.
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

Result<ReplacementFile> ReplacementFile::create(const std::filesystem::path& path,
                                                ExistingEntry entry) {
    Result<SaveTarget> found = findSaveTarget(path, entry);
    if (!found)
        return found.error();
    const SaveTarget& target = found.value();
    std::filesystem::path temporary;
    // createTemporaryFile reports failure as a negated errno, hence the comparison with -EACCES
    // and the -fd passed on below.
    int fd = createTemporaryFile(target.file.parent_path(), 0666, temporary);
    bool inPlace = false;
    if (fd < 0 && (fd == -EACCES || fd == -EPERM) && target.existing &&
        entry == ExistingEntry::UpdateFile) {
        // The folder takes no new file, but the file itself may be written.
        std::error_code ec;
        const std::filesystem::path elsewhere = std::filesystem::temp_directory_path(ec);
        if (!ec) {
            // A temporary in the system folder cannot be renamed over the target, so inPlace makes
            // commit copy it into the existing file; if this also fails, the first error stands.
            const int moved = createTemporaryFile(elsewhere, 0666, temporary);
            fd = moved >= 0 ? moved : fd;
            inPlace = moved >= 0;
        }
    }
    if (fd < 0)
        return fileError("Cannot write file", target.file, -fd);
    if (target.existing && !inPlace) {
        const struct stat& old = *target.existing;
        // ReplaceEntry carries over only the mode. UpdateFile copies owner, extended attributes
        // and mode, and saves in place when the file has several hard links, which a rename would
        // split, or when its owner could not be kept.
        if (entry == ExistingEntry::ReplaceEntry)
            ::fchmod(fd, old.st_mode & 07777);
        else
            inPlace = old.st_nlink > 1 || !copyFileAttributes(target.file, old, fd);
    }
    return ReplacementFile(target.file, std::move(temporary), fd, inPlace);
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
    // The content reaches the disk before a rename or copy makes it the target's.
    if (::fsync(m_fd) != 0)
        return fileError("Cannot write file", m_target, errno);
    return m_inPlace ? overwriteTarget(backup) : renameOverTarget(backup);
}

Status ReplacementFile::renameOverTarget(const std::filesystem::path& backup) {
    // Closing before the rename reports write errors that appear only at close, while the target
    // is still untouched.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed)
        return fileError("Cannot write file", m_target, errno);
    if (!backup.empty() && ::rename(m_target.c_str(), backup.c_str()) != 0)
        return fileError("Cannot create backup file", backup, errno);
    // With a backup, the old target was renamed away first; if the new file cannot take its name,
    // the backup is renamed back.
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int renameErrno = errno;
        if (!backup.empty())
            ::rename(backup.c_str(), m_target.c_str());
        return fileError("Cannot replace file", m_target, renameErrno);
    }
    // The temporary name is now the target's, so clearing it keeps discard from unlinking the
    // saved file; syncFolder then persists the renames.
    m_temporary.clear();
    syncFolder(m_target.parent_path());
    return success();
}

Status ReplacementFile::overwriteTarget(const std::filesystem::path& backup) {
    // The backup is a copy, since the target file itself stays and is overwritten.
    if (!backup.empty())
        if (Status copied = copyToBackup(m_target, backup); !copied)
            return copied;
    Status copied = copyTemporaryIntoTarget();
    discard();
    return copied;
}

Status ReplacementFile::copyTemporaryIntoTarget() {
    // lseek to the end gives the temporary's size; pread below uses explicit offsets, so the moved
    // position does not matter.
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    if (size < 0)
        return fileError("Cannot write file", m_target, errno);
    // No O_TRUNC, so the old content stays until overwritten and ftruncate below trims the rest: a
    // 10 MB file saved as 4 MB is written over its first 4 MB, then cut to 4 MB.
    const int out = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return fileError("Cannot write file", m_target, errno);
    // Room for the whole content first, so that a full disk stops the save before the file
    // changes. File systems without preallocation take their chance.
    if (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int code = errno;
        ::close(out);
        return fileError("Cannot write file", m_target, code);
    }
    std::vector<std::uint8_t> buffer(CopyChunk);
    Status copied = success();
    for (off_t offset = 0; copied && offset < size;) {
        const ssize_t count = ::pread(m_fd, buffer.data(),
                                      std::min<std::size_t>(buffer.size(), size - offset), offset);
        // A read of 0 before size bytes means the temporary shrank, and it is reported as EIO.
        if (count <= 0) {
            if (count < 0 && errno == EINTR)
                continue;
            copied = fileError("Cannot write file", m_target, count < 0 ? errno : EIO);
            break;
        }
        copied = writeAll(out, buffer.data(), static_cast<std::size_t>(count), offset, m_target);
        offset += count;
    }
    if (copied && (::ftruncate(out, size) != 0 || ::fsync(out) != 0))
        copied = fileError("Cannot write file", m_target, errno);
    if (::close(out) != 0 && copied)
        copied = fileError("Cannot write file", m_target, errno);
    if (!copied) {
        // The file is part new, part old now; the complete new content stays where it is.
        Error error = copied.error();
        error.message += " The new content is kept in \"" + m_temporary.string() + "\".";
        ::close(m_fd);
        m_fd = -1;
        m_temporary.clear();
        return error;
    }
    return success();
}

} // namespace lumetra
