#include "core/config/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <cstring>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lumetra {

namespace {

Error fileError(std::string_view what, const std::filesystem::path& path, int code) {
    return Error{code, std::string(what) + " \"" + path.string() + "\". " +
                           std::generic_category().message(code)};
}

int lastErrno(int fallback) {
    return errno != 0 ? errno : fallback;
}

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return ::_wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Unique within the process by the counter and across processes by the clock; a clash is
// caught by the exclusive open and retried.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path name = "." + target.filename().string() + ".tmp" + std::to_string(ticks) +
                                 "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

bool syncToDisk(std::FILE* file) {
#ifdef _WIN32
    return ::_commit(::_fileno(file)) == 0;
#else
    return ::fsync(::fileno(file)) == 0;
#endif
}

// Makes the rename itself durable; a failure here does not undo a completed write.
void syncFolder([[maybe_unused]] const std::filesystem::path& folder) {
#ifndef _WIN32
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

Status writeAndClose(std::FILE* file, std::string_view bytes, const std::filesystem::path& path) {
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = written && std::fflush(file) == 0 && syncToDisk(file);
    const int writeErrno = lastErrno(EIO);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!written) {
        return fileError("Cannot write file", path, writeErrno);
    }
    if (!closed) {
        return fileError("Cannot write file", path, lastErrno(EIO));
    }
    return success();
}

} // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    errno = 0;
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) {
        return fileError("Cannot open file", path, lastErrno(ENOENT));
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, count);
    }
    // A folder opens fine on POSIX and only fails on the first read, with EISDIR.
    const bool failed = std::ferror(file) != 0;
    const int readErrno = lastErrno(EIO);
    std::fclose(file);
    if (failed) {
        return fileError("Cannot open file", path, readErrno);
    }
    return bytes;
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return fileError("Cannot create folder", folder, ec.value());
        }
    }

    std::filesystem::path temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
        temporary = temporaryPathFor(path);
        errno = 0;
        file = openFile(temporary, "wbx");
        if (file == nullptr && errno != EEXIST) {
            break;
        }
    }
    if (file == nullptr) {
        return fileError("Cannot create file", temporary, lastErrno(EEXIST));
    }

    // Keep the mode of the file being replaced, e.g. a config the user made private.
    const auto oldStatus = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::is_regular_file(oldStatus)) {
        std::filesystem::permissions(temporary, oldStatus.permissions(), ec);
    }

    Status written = writeAndClose(file, bytes, temporary);
    if (written) {
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            written = fileError("Cannot replace file", path, ec.value());
        }
    }
    if (!written) {
        std::filesystem::remove(temporary, ec);
        return written;
    }
    syncFolder(folder);
    return success();
}

} // namespace lumetra
