#pragma once

#include "core/result.h"

#include <cstddef>
#include <filesystem>

namespace lumetra {

// A file opened for reading, closed with its owner. Errors carry only the errno value;
// callers add the path.
class FileDescriptor {
public:
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor();

    // Regular files only: fails with EISDIR for a folder and with ENODEV for a FIFO, socket or
    // device, without blocking on any of them (a FIFO would wait for a writer, a device may
    // never end).
    static Result<FileDescriptor> openForReading(const std::filesystem::path& path);

    int get() const { return m_fd; }

    // Fills the buffer unless the end of the file comes first; 0 only at the end.
    Result<std::size_t> readUpTo(void* buffer, std::size_t size) const;

private:
    explicit FileDescriptor(int fd) : m_fd(fd) {}

    int m_fd;
};

} // namespace lumetra
