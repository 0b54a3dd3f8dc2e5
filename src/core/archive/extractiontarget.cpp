#include "core/archive/extractiontarget.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace lumetra {

namespace {

// Calls visit with each leading piece of relative ("a", "a/b", ...), the last one only with
// includeLast; stops when visit returns false.
template <class Visit>
void forEachPrefix(std::string_view relative, bool includeLast, Visit visit) {
    while (!relative.empty() && relative.back() == '/') {
        relative.remove_suffix(1);
    }
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', at);
        const bool last = slash == std::string_view::npos;
        if (last && !includeLast) {
            return;
        }
        const std::string prefix(relative.substr(0, last ? relative.size() : slash));
        if (!prefix.empty() && prefix.back() != '/' && !visit(prefix)) {
            return;
        }
        if (last) {
            return;
        }
        at = slash + 1;
    }
}

} // namespace

Result<ExtractionTarget> ExtractionTarget::open(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return fileError("Cannot open the folder", folder, errno);
    }
    return ExtractionTarget(folder, fd);
}

ExtractionTarget::ExtractionTarget(ExtractionTarget&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

ExtractionTarget::~ExtractionTarget() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool ExtractionTarget::passesSymlink(std::string_view relative, bool includeLast) const {
    bool link = false;
    forEachPrefix(relative, includeLast, [&](const std::string& prefix) {
        struct stat status {};
        if (::fstatat(m_fd, prefix.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return false; // the rest does not exist yet
        }
        link = S_ISLNK(status.st_mode);
        return !link;
    });
    return link;
}

std::optional<struct stat> ExtractionTarget::status(std::string_view relative) const {
    struct stat status {};
    if (::fstatat(m_fd, std::string(relative).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return status;
}

Status ExtractionTarget::makeFolders(std::string_view relative, bool includeLast) const {
    int failure = 0;
    std::string failed;
    forEachPrefix(relative, includeLast, [&](const std::string& prefix) {
        if (::mkdirat(m_fd, prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            failure = errno;
        } else {
            struct stat status {};
            if (::fstatat(m_fd, prefix.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                failure = errno;
            } else if (!S_ISDIR(status.st_mode)) {
                failure = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
            }
        }
        failed = prefix;
        return failure == 0;
    });
    if (failure != 0) {
        return fileError("Cannot create the folder", m_path / failed, failure);
    }
    return success();
}

void ExtractionTarget::removeFile(std::string_view relative) const {
    ::unlinkat(m_fd, std::string(relative).c_str(), 0);
}

} // namespace lumetra
