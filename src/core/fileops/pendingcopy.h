#pragma once

#include "core/fileops/copyprogress.h"
#include "core/fileops/filesystemcalls.h"
#include "core/result.h"

#include <filesystem>

namespace lumetra {

// A complete copy of a file that has no name yet: written unnamed, or under a hidden temporary
// name, in its destination's folder, with the source's content, modification time and permission
// bits (never set-user-ID or set-group-ID). It disappears unless publish() names it, so a failure
// or a cancel leaves nothing behind.
class PendingCopy {
public:
    // Fails as copyFileNoReplace does: EEXIST when the destination's name is taken, EINVAL for a
    // copy onto the source itself, ECANCELED when progress cancels.
    static Result<PendingCopy> write(const std::filesystem::path& source,
                                     const std::filesystem::path& destination,
                                     const CopyProgress& progress, FileSystemCalls& calls);

    PendingCopy(PendingCopy&& other) noexcept;
    PendingCopy& operator=(PendingCopy&&) = delete;
    ~PendingCopy();

    // Open for reading and writing, for the flush to disk that must come before publish().
    int fd() const { return m_fd; }
    const std::filesystem::path& destination() const { return m_destination; }

    // Gives the copy its name; a link never replaces an existing entry, also one made meanwhile.
    Status publish();

private:
    PendingCopy(int fd, std::filesystem::path temporary, std::filesystem::path destination,
                FileSystemCalls& calls);
    static Result<PendingCopy> start(const std::filesystem::path& destination,
                                     FileSystemCalls& calls);
    int linkUnnamed() const;

    int m_fd;
    std::filesystem::path m_temporary; // empty for an unnamed file
    std::filesystem::path m_destination;
    FileSystemCalls* m_calls;
};

} // namespace lumetra
