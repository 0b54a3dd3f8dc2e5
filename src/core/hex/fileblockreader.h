#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

// A whole file mapped read-only into memory, so any byte can be read without loading the file:
// only the pages actually touched are read, and they stay in the page cache, not in our heap.
// The map is taken of the file opened at that moment; renaming or replacing the path later
// does not disturb it. Truncating the file from outside while it is mapped is not survivable
// (reads past the new end fault), as with any mapping.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Error codes are errno values. An empty file maps to an empty span.
    static Result<MappedFile> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    std::uint64_t size() const { return m_size; }
    std::span<const std::uint8_t> bytes() const {
        return {m_data, static_cast<std::size_t>(m_size)};
    }

private:
    static Result<MappedFile> map(int fd, const std::filesystem::path& path);
    void release();

    std::filesystem::path m_path;
    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_size = 0;
};

} // namespace lumetra
