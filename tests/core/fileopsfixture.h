#pragma once

#include "core/fileops/filesystemcalls.h"
#include "filesizelimit.h"
#include "tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace lumetra {

// The real system calls, but failing on request: the faults a test cannot cause for real.
class InjectedCalls : public FileSystemCalls {
public:
    int unnamedFileError = 0; // openUnnamedFile() fails with it, as without O_TMPFILE
    int copyRangeError = 0;   // copyFileRange() refuses with it from the start
    int renameError = 0;      // renameNoReplace() fails with it, EXDEV as across file systems
    // copyFileRange() and write() fail with dataError once dataErrorAfter bytes are written.
    int dataError = 0;
    std::uint64_t dataErrorAfter = 0;

    int openUnnamedFile(const std::filesystem::path& folder) override {
        return fail(unnamedFileError) ? -1 : FileSystemCalls::openUnnamedFile(folder);
    }
    ssize_t copyFileRange(int from, int to, std::size_t size) override {
        if (fail(copyRangeError) || failData()) {
            return -1;
        }
        return counted(FileSystemCalls::copyFileRange(from, to, size));
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        return failData() ? -1 : counted(FileSystemCalls::write(fd, bytes, size));
    }
    int renameNoReplace(const std::filesystem::path& from,
                        const std::filesystem::path& to) override {
        return fail(renameError) ? -1 : FileSystemCalls::renameNoReplace(from, to);
    }

private:
    static bool fail(int code) {
        errno = code;
        return code != 0;
    }
    bool failData() const {
        return dataError != 0 && m_written >= dataErrorAfter && fail(dataError);
    }
    ssize_t counted(ssize_t written) {
        m_written += written > 0 ? static_cast<std::uint64_t>(written) : 0;
        return written;
    }

    std::uint64_t m_written = 0;
};

// Runs check once for each way a copy is written: unnamed (O_TMPFILE) or under a hidden
// temporary name, through copy_file_range() or read() and write().
inline void forEachWriteRoute(const std::function<void(InjectedCalls&)>& check) {
    for (const int unnamedFileError : {0, EOPNOTSUPP}) {
        for (const int copyRangeError : {0, ENOSYS}) {
            SCOPED_TRACE(std::string(unnamedFileError ? "temporary name" : "unnamed") +
                         (copyRangeError ? ", read and write" : ", copy_file_range"));
            InjectedCalls calls;
            calls.unnamedFileError = unnamedFileError;
            calls.copyRangeError = copyRangeError;
            check(calls);
        }
    }
}

// size bytes that differ from their neighbours, so a piece copied twice or skipped shows.
inline std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// The names in a folder, sorted: what a copy or move left there, temporary files included.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline struct stat linkStatus(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

} // namespace lumetra
