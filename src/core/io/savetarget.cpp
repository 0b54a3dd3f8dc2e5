#include "core/io/savetarget.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

// As many hops as the kernel follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;

// The end of the chain of symbolic links that starts at path: the first name that is not a
// link, or does not exist. Only the last component matters: the kernel resolves folders.
Result<std::filesystem::path> followLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat entry {};
        if (::lstat(current.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1,
                           '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0)
            return fileError("Cannot write file", path, errno);
        if (static_cast<std::size_t>(length) >= target.size())
            return fileError("Cannot write file", path, ENAMETOOLONG); // changed under us
        target.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return fileError("Cannot write file", path, ELOOP);
}

Result<SaveTarget> replaceEntry(const std::filesystem::path& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return SaveTarget{path, std::nullopt};
        return fileError("Cannot write file", path, errno);
    }
    if (S_ISDIR(entry.st_mode))
        return fileError("Cannot write file", path, EISDIR);
    return SaveTarget{path, S_ISREG(entry.st_mode) ? std::optional(entry) : std::nullopt};
}

} // namespace

Result<SaveTarget> findSaveTarget(const std::filesystem::path& path, ExistingEntry entry) {
    if (entry == ExistingEntry::ReplaceEntry)
        return replaceEntry(path);

    // The kernel's view first: it also follows the magic links of /proc, say /dev/stdout.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int code = errno;
        if (code != ENOENT)
            return fileError("Cannot write file", path, code);
        const Result<std::filesystem::path> end = followLinks(path);
        if (end && *end != path)
            return Error{ENOENT, "Cannot write file \"" + path.string() +
                                     "\". It is a symbolic link to \"" + end->string() +
                                     "\", which does not exist."};
        return SaveTarget{path, std::nullopt};
    }
    if (S_ISDIR(status.st_mode))
        return fileError("Cannot write file", path, EISDIR);
    // A rename would put the file in place of a device or pipe instead of writing to it.
    if (!S_ISREG(status.st_mode))
        return Error{EINVAL,
                     "Cannot write file \"" + path.string() + "\". It is not a regular file."};
    Result<std::filesystem::path> file = followLinks(path);
    if (!file)
        return file.error();
    if (::faccessat(AT_FDCWD, file->c_str(), W_OK, AT_EACCESS) != 0)
        return fileError("Cannot write file", *file, errno);
    return SaveTarget{std::move(file).value(), status};
}

} // namespace lumetra
