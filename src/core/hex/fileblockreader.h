#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace lumetra {

// A file read at any offset through a small cache of fixed-size blocks, so memory stays the
// same for any file size and repainting the same rows reads nothing again. The file stays open
// while the reader lives: renaming or replacing the path later does not disturb it. When
// another program shortens the file, reads past its new end return fewer bytes instead of
// failing. Reads fill the cache, so one reader must not be read from two threads at once.
class FileBlockReader {
public:
    static constexpr std::size_t BlockSize = 64 * 1024;
    static constexpr std::size_t CachedBlocks = 64;

    FileBlockReader() = default;
    FileBlockReader(FileBlockReader&& other) noexcept;
    FileBlockReader& operator=(FileBlockReader&& other) noexcept;
    FileBlockReader(const FileBlockReader&) = delete;
    FileBlockReader& operator=(const FileBlockReader&) = delete;
    ~FileBlockReader();

    // Error codes are errno values.
    static Result<FileBlockReader> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    // The size when the file was opened.
    std::uint64_t size() const { return m_size; }

    // Copies the bytes from offset into out and returns how many there were: fewer at size(),
    // and fewer where the file cannot be read or no longer reaches. Whole blocks not yet
    // cached go straight into out, so streaming the file does not flush the cache.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    struct Block {
        std::uint64_t index = 0;
        std::uint64_t lastUse = 0; // 0 for a slot holding no block
        std::unique_ptr<std::uint8_t[]> bytes;
    };

    const Block* cached(std::uint64_t index) const;
    // Reads the block into the least recently used slot; the slot keeps it only when the file
    // still had all of it. Returns the slot and how many bytes it holds.
    std::pair<const Block*, std::size_t> load(std::uint64_t index) const;
    std::size_t blockLength(std::uint64_t index) const;
    void release();

    std::filesystem::path m_path;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    mutable std::vector<Block> m_blocks;
    mutable std::uint64_t m_clock = 0;
};

} // namespace lumetra
