#include "core/fileops/movefile.h"

#include "core/fileops/copyfile.h"
#include "core/fileops/freedestination.h"
#include "core/io/fileerror.h"
#include "core/io/syncfolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lumetra {

namespace {

// The destination holds the file now; the source's name goes last.
Status removeSource(const std::filesystem::path& source, const std::filesystem::path& destination) {
    syncFolder(destination.parent_path());
    if (::unlink(source.c_str()) != 0) {
        return fileError("Cannot delete file", source, errno);
    }
    return success();
}

// A symbolic link moves as a link, keeping its target as written, not as a copy of the file
// it leads to. symlink() fails on an existing name as a no-replace rename does.
Status recreateLink(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(source, error);
    if (error) {
        return fileError("Cannot move file", source, error.value());
    }
    if (::symlink(target.c_str(), destination.c_str()) != 0) {
        return fileError("Cannot write file", destination, errno);
    }
    return success();
}

} // namespace

Status moveFileNoReplace(const std::filesystem::path& source,
                         const std::filesystem::path& destination, const CopyProgress& progress,
                         FileSystemCalls& calls) {
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0) {
        return fileError("Cannot move file", source, errno);
    }
    if (Status vacant = checkDestinationFree(source, status, destination); !vacant) {
        return vacant;
    }
    if (calls.renameNoReplace(source, destination) == 0) {
        return success();
    }
    int code = errno;
    if (code == EINVAL) {
        // The file system does not know the flag; a second name fails on an existing entry just
        // as well, and then the first name goes.
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), 0) == 0) {
            return removeSource(source, destination);
        }
        code = errno;
    }
    if (code != EXDEV) {
        return fileError("Cannot move file", source, code);
    }
    const Status copied = S_ISLNK(status.st_mode)
                              ? recreateLink(source, destination)
                              : copyFileNoReplace(source, destination, progress, calls);
    if (!copied) {
        return copied;
    }
    return removeSource(source, destination);
}

} // namespace lumetra
