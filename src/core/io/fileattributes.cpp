#include "core/io/fileattributes.h"

#include <cstring>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

// Attributes the user may not set (security.*, trusted.* for most users) are skipped.
void copyExtendedAttributes(const std::filesystem::path& path, int fd) {
    const ssize_t listed = ::listxattr(path.c_str(), nullptr, 0);
    if (listed <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size;
         name += std::strlen(name) + 1) {
        const ssize_t length = ::getxattr(path.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(static_cast<std::size_t>(length));
        if (::getxattr(path.c_str(), name, value.data(), value.size()) == length)
            ::fsetxattr(fd, name, value.data(), value.size(), 0);
    }
}

} // namespace

bool copyFileAttributes(const std::filesystem::path& path, const struct stat& original, int fd) {
    // Owner first: a change of owner clears the set-user-ID bits the mode may bring back.
    bool ownerKept = ::fchown(fd, original.st_uid, original.st_gid) == 0;
    if (!ownerKept)
        ::fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    struct stat now {};
    if (!ownerKept && ::fstat(fd, &now) == 0)
        ownerKept = now.st_uid == original.st_uid && now.st_gid == original.st_gid;
    copyExtendedAttributes(path, fd);
    ::fchmod(fd, original.st_mode & 07777);
    return ownerKept;
}

} // namespace lumetra
