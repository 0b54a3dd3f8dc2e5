/*
 * Each method passes its arguments straight to the Linux call it wraps and returns its result, so
 * real() behaves exactly as the system does.
 */
#include "core/fileops/filesystemcalls.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace lumetra {

int FileSystemCalls::openUnnamedFile(const std::filesystem::path& folder) {
    // Mode 0600 keeps the file private until the copy's own bits are set.
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

ssize_t FileSystemCalls::copyFileRange(int from, int to, std::size_t size) {
    return ::copy_file_range(from, nullptr, to, nullptr, size, 0);
}

ssize_t FileSystemCalls::write(int fd, const void* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

int FileSystemCalls::renameNoReplace(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

FileSystemCalls& FileSystemCalls::real() {
    // One shared instance, built on first use.
    static FileSystemCalls calls;
    return calls;
}

} // namespace lumetra
