/*
 * Opens a folder below a root descriptor so that resolution never climbs out of it and never
 * passes a symbolic link. The path is first checked for absolute form, "." and "..". The kernel
 * then resolves it with openat2, or each component is opened in turn with O_NOFOLLOW from a
 * duplicate of the root. That walk is used when asked for, or under Automatic when openat2 fails
 * with ENOSYS or EPERM. BeneathFolder owns the resulting descriptor and closes it on destruction.
 */
#include "core/io/beneathfolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lumetra {

namespace {

// O_PATH gives a descriptor fit only as a base for later *at() calls; O_DIRECTORY makes any
// non-folder fail with ENOTDIR.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Calls visit with each non-empty component; false when one is "." or "..", or the path is
// absolute.
template <class Visit> bool forEachComponent(std::string_view relative, Visit visit) {
    if (!relative.empty() && relative.front() == '/') {
        return false;
    }
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view component = relative.substr(0, slash);
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (component == "." || component == "..") {
            return false;
        }
        // Repeated or trailing slashes give empty components, so "a//b/" visits only "a" and "b".
        // A false from visit ends the walk early but still counts as a valid path.
        if (!component.empty() && !visit(component)) {
            return true;
        }
    }
    return true;
}

int openWithOpenat2(int rootFd, std::string_view relative) {
    open_how how{};
    how.flags = FolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    return static_cast<int>(::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how));
}

int openByWalk(int rootFd, std::string_view relative) {
    int current = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    if (current < 0) {
        return -1;
    }
    int failure = 0;
    forEachComponent(relative, [&](std::string_view component) {
        const std::string name(component);
        const int next = ::openat(current, name.c_str(), FolderFlags | O_NOFOLLOW);
        if (next < 0) {
            failure = errno;
            // The entry itself is checked so that a link on the way reports ELOOP, as openat2
            // does, whatever errno openat gave.
            struct stat status {};
            if (::fstatat(current, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode)) {
                failure = ELOOP;
            }
        }
        ::close(current);
        current = next;
        return failure == 0;
    });
    if (failure != 0) {
        if (current >= 0) {
            ::close(current);
        }
        errno = failure;
        return -1;
    }
    return current;
}

} // namespace

Result<BeneathFolder> BeneathFolder::open(int rootFd, std::string_view relative, Walk walk) {
    // Validation runs before either method, so a bad path fails with EXDEV and nothing is opened.
    if (!forEachComponent(relative, [](std::string_view) { return true; })) {
        return Error{EXDEV, {}};
    }
    int fd = -1;
    if (walk != Walk::ComponentByComponent) {
        fd = openWithOpenat2(rootFd, relative);
        // Kernels before 5.6 lack openat2; some seccomp filters refuse it.
        const bool refused = fd < 0 && (errno == ENOSYS || errno == EPERM);
        if (refused && walk == Walk::Automatic) {
            walk = Walk::ComponentByComponent;
        }
    }
    if (walk == Walk::ComponentByComponent) {
        fd = openByWalk(rootFd, relative);
    }
    if (fd < 0) {
        return Error{errno, {}};
    }
    return BeneathFolder(fd);
}

BeneathFolder::BeneathFolder(BeneathFolder&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

BeneathFolder::~BeneathFolder() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace lumetra
