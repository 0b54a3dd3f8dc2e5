#include "core/desktop/trash.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view CannotTrash = "Cannot move to the trash";

// The entry stays where it is: a trash only ever takes entries renamed into it.
Error notCopied(const fs::path& path, std::string_view why) {
    return Error{EXDEV, std::string(CannotTrash) + " \"" + path.string() + "\". " +
                            std::string(why) + "; entries are moved to a trash, never copied."};
}

struct Trash {
    fs::path folder;
    // Where the info file's Path= is taken from: empty for the home trash, whose paths are
    // absolute, else the top directory the paths are relative to.
    fs::path topDirectory;
};

fs::path homeTrashFolder() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME");
        dataHome != nullptr && dataHome[0] == '/') {
        return fs::path(dataHome) / "Trash";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : "/";
    }
    return fs::path(home) / ".local/share/Trash";
}

// The device of the folder, or of its closest existing parent when it is yet to be made.
dev_t deviceOf(fs::path folder) {
    struct stat status {};
    while (::stat(folder.c_str(), &status) != 0 && folder.has_relative_path()) {
        folder = folder.parent_path();
    }
    return status.st_dev;
}

// Makes the folder and its missing parents 0700. Existing ones may be links to folders, as
// ~/.local often is.
bool makePrivateFolder(const fs::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        errno = ENOTDIR;
        return S_ISDIR(status.st_mode);
    }
    if (errno != ENOENT || (folder.has_relative_path() && !makePrivateFolder(folder.parent_path())))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool makeTrashFolders(const fs::path& trash) {
    return makePrivateFolder(trash / "files") && makePrivateFolder(trash / "info");
}

// The highest folder above entry still on its file system: where that file system is mounted.
std::optional<fs::path> topDirectory(const fs::path& entry, dev_t device) {
    fs::path top = entry.parent_path();
    struct stat status {};
    if (::stat(top.c_str(), &status) != 0 || status.st_dev != device) {
        return std::nullopt; // the entry is a mount point itself
    }
    while (top.has_relative_path() && ::stat(top.parent_path().c_str(), &status) == 0 &&
           status.st_dev == device) {
        top = top.parent_path();
    }
    return top;
}

// Makes the trash, or takes the one there, when it is a real folder of the user's: on a shared
// file system another user's link there could lead anywhere, and nothing is made through it.
bool makeOwnTrash(const fs::path& trash) {
    struct stat status {};
    if (::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::lstat(trash.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid() && makeTrashFolders(trash);
}

// $topdir/.Trash/$uid when an administrator made $topdir/.Trash a shared sticky folder, else
// the user's own $topdir/.Trash-$uid.
std::optional<Trash> topDirectoryTrash(const fs::path& top) {
    const std::string uid = std::to_string(::getuid());
    const fs::path shared = top / ".Trash";
    struct stat status {};
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0 && makeOwnTrash(shared / uid)) {
        return Trash{shared / uid, top};
    }
    const fs::path own = top / (".Trash-" + uid);
    if (makeOwnTrash(own))
        return Trash{own, top};
    return std::nullopt;
}

// RFC 2396 path escaping of the name's bytes, whatever their encoding.
std::string percentEncoded(const std::string& bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') ||
            std::string_view("/-_.~").find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string trashInfo(const fs::path& entry, const Trash& trash) {
    const fs::path recorded =
        trash.topDirectory.empty() ? entry : entry.lexically_relative(trash.topDirectory);
    return "[Trash Info]\nPath=" + percentEncoded(recorded.native()) +
           "\nDeletionDate=" + localTimeNow() + "\n";
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno != EINTR)
            return false;
        written += step > 0 ? static_cast<std::size_t>(step) : 0;
    }
    return true;
}

// Claims info/NAME.trashinfo (O_EXCL, so two trashing programs never share a name) and writes
// it; errno is EEXIST when the name is taken.
bool claimInfoFile(const fs::path& infoFile, const std::string& contents) {
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!written) {
        ::unlink(infoFile.c_str());
        errno = code;
    }
    return written;
}

// The entry as an absolute path through real folders, its own name kept: a link is trashed
// as the link, and the top directory is found on the folder it really lies in.
std::optional<fs::path> absoluteEntry(const fs::path& path) {
    if (path.empty())
        return std::nullopt; // not the working folder, which absolute() would make of it
    fs::path entry = fs::absolute(path);
    if (!entry.has_filename())
        entry = entry.parent_path();
    const fs::path name = entry.filename();
    std::error_code error;
    const fs::path folder = fs::canonical(entry.parent_path(), error);
    if (error || name.empty() || name == "." || name == ".." || entry == entry.root_path())
        return std::nullopt;
    return folder / name;
}

Status renameIntoTrash(const fs::path& entry, const Trash& trash, FileSystemCalls& calls) {
    const std::string contents = trashInfo(entry, trash);
    const std::string name = entry.filename().native();
    for (unsigned number = 1;; ++number) {
        const std::string trashName = number == 1 ? name : name + "." + std::to_string(number);
        const fs::path infoFile = trash.folder / "info" / (trashName + ".trashinfo");
        if (!claimInfoFile(infoFile, contents)) {
            if (errno == EEXIST)
                continue;
            return fileError("Cannot write file", infoFile, errno);
        }
        if (calls.renameNoReplace(entry, trash.folder / "files" / trashName) == 0)
            return success();
        const int code = errno;
        ::unlink(infoFile.c_str());
        // A file left in files/ without its info file also takes the name.
        if (code == EEXIST)
            continue;
        if (code == EXDEV)
            return notCopied(entry, "The trash is on another file system");
        return fileError(CannotTrash, entry, code);
    }
}

} // namespace

Status moveToTrash(const fs::path& path, FileSystemCalls& calls) {
    const std::optional<fs::path> entry = absoluteEntry(path);
    struct stat status {};
    if (!entry) {
        return fileError(CannotTrash, path, EINVAL);
    }
    if (::lstat(entry->c_str(), &status) != 0) {
        return fileError(CannotTrash, path, errno);
    }
    const fs::path home = homeTrashFolder();
    if (deviceOf(home) == status.st_dev) {
        if (!makeTrashFolders(home))
            return fileError("Cannot create folder", home, errno);
        return renameIntoTrash(*entry, Trash{home, {}}, calls);
    }
    const std::optional<fs::path> top = topDirectory(*entry, status.st_dev);
    const std::optional<Trash> trash = top ? topDirectoryTrash(*top) : std::nullopt;
    if (!trash)
        return notCopied(path, "Its file system has no trash that can be used");
    return renameIntoTrash(*entry, *trash, calls);
}

} // namespace lumetra
