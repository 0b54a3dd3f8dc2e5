#pragma once

#include <cstddef>
#include <filesystem>
#include <sys/types.h>

namespace lumetra {

// The system calls of copies and moves whose failures a test cannot easily cause for real (a
// disk that fills mid-copy, a rename across file systems, a file system without O_TMPFILE).
// Tests derive from it to inject them; everything else passes real(). Each returns as the call
// it wraps does: -1 with errno set on failure.
class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    // A new file without a name in folder (O_TMPFILE), open for reading and writing.
    virtual int openUnnamedFile(const std::filesystem::path& folder);
    // copy_file_range() from and to the descriptors' current offsets.
    virtual ssize_t copyFileRange(int from, int to, std::size_t size);
    virtual ssize_t write(int fd, const void* bytes, std::size_t size);
    // renameat2() with RENAME_NOREPLACE.
    virtual int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

    static FileSystemCalls& real();
};

} // namespace lumetra
