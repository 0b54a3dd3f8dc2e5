#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace MyPSD {

// Combines n (1 to 4) bytes, the first one most significant, into a signed 32-bit value.
inline std::int32_t ReadBigEndian(const std::uint8_t* bytes, int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = value << 8 | bytes[i];
    }
    return static_cast<std::int32_t>(value);
}

// A PSD file read front to back through a buffer. Like a C stream it notices the end only
// when a read comes up short; the decoder's loops stop on that.
class PsdFile {
public:
    PsdFile() = default;
    PsdFile(const PsdFile&) = delete;
    PsdFile& operator=(const PsdFile&) = delete;
    ~PsdFile();

    bool open(const std::filesystem::path& path);

    // Copies up to n bytes into out; fewer at the end of the file.
    std::size_t read(std::uint8_t* out, std::size_t n);
    // A big-endian field of n bytes; bytes beyond the end of the file count as zero.
    std::int32_t readBigEndian(int n);
    // Reads and drops up to n bytes; returns how many there were.
    std::uint64_t skip(std::uint64_t n);
    // The next byte, or -1 at the end of the file.
    int readByte() {
        if (m_next == m_filled && !refill()) {
            return -1;
        }
        return m_buffer[m_next++];
    }

    bool hitEnd() const { return m_hitEnd; }
    std::uint64_t remaining() const;

private:
    bool refill();

    std::FILE* m_file = nullptr;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    std::uint64_t m_size = 0;
    std::uint64_t m_bufferStart = 0; // file offset of m_buffer[0]
    bool m_hitEnd = false;
};

} // namespace MyPSD
