#pragma once

#include "core/result.h"

#include <string_view>

namespace lumetra {

// A folder inside another, opened without leaving it and without following any symbolic link
// on the way, so that what a program wrote there cannot send later work elsewhere. Checks and
// renames go through fd() and the names inside it.
class BeneathFolder {
public:
    // How the path is resolved: openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, or an
    // O_NOFOLLOW walk one component at a time (what Automatic does where the kernel or a
    // seccomp filter refuses openat2).
    enum class Walk { Automatic, Openat2, ComponentByComponent };

    // relative is '/'-separated; empty opens root itself. Absolute paths and "." or ".."
    // components fail with EXDEV, a symbolic link on the way with ELOOP, anything else that is
    // not a folder with ENOTDIR. Errors carry only the errno value.
    static Result<BeneathFolder> open(int rootFd, std::string_view relative,
                                      Walk walk = Walk::Automatic);

    BeneathFolder(BeneathFolder&& other) noexcept;
    BeneathFolder& operator=(BeneathFolder&&) = delete;
    ~BeneathFolder();

    int fd() const { return m_fd; }

private:
    explicit BeneathFolder(int fd) : m_fd(fd) {}

    int m_fd;
};

} // namespace lumetra
