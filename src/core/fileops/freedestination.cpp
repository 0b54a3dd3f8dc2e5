/*
 * Compares device and inode numbers to tell a free destination from a taken one, and a taken one
 * that is the source itself.
 */
#include "core/fileops/freedestination.h"

#include "core/io/fileerror.h"

#include <cerrno>

namespace lumetra {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Status checkDestinationFree(const std::filesystem::path& sourcePath, const struct stat& source,
                            const std::filesystem::path& destination) {
    struct stat entry {};
    // lstat() sees the entry itself, so a dangling symbolic link still counts as taken; only
    // ENOENT means free.
    if (::lstat(destination.c_str(), &entry) != 0) {
        return errno == ENOENT ? success() : fileError("Cannot write file", destination, errno);
    }
    struct stat target {};
    // The second check follows a symbolic link, catching one that leads to the source.
    if (sameFile(entry, source) ||
        (::stat(destination.c_str(), &target) == 0 && sameFile(target, source))) {
        return Error{EINVAL, "Cannot write file \"" + destination.string() +
                                 "\". It is the file \"" + sourcePath.string() + "\" itself."};
    }
    return fileError("Cannot write file", destination, EEXIST);
}

} // namespace lumetra
