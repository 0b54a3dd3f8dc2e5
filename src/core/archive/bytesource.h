#pragma once

#include "core/hex/fileblockreader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace lumetra {

// An archive's bytes, read by offset: from memory, or from a file through positioned reads.
// A file is never mapped, so one that another program shortens while it is read reads short
// (and the readers report a damaged archive) instead of killing the process with SIGBUS.
class ByteSource {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    explicit ByteSource(const FileBlockReader& file) : m_file(&file) {}

    std::uint64_t size() const { return m_file ? m_file->size() : m_bytes.size(); }

    // The bytes from at, at most count: fewer at the end, or where the file has become
    // shorter. Memory is viewed in place; a file's bytes go into buffer.
    std::span<const std::uint8_t> view(std::uint64_t at, std::uint64_t count,
                                       std::vector<std::uint8_t>& buffer) const;

    // The file read from, or null for bytes in memory.
    const FileBlockReader* file() const { return m_file; }
    std::span<const std::uint8_t> memory() const { return m_bytes; }

private:
    std::span<const std::uint8_t> m_bytes;
    const FileBlockReader* m_file = nullptr;
};

// The regular file at path, open for reading by offset; nullopt for anything else or when it
// cannot be opened. A FIFO is refused before it is opened, which would wait for a writer.
std::optional<FileBlockReader> openRegularFile(const std::filesystem::path& path);

} // namespace lumetra
