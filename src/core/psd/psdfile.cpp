/*
 * Reads a PSD file front to back through a C stream and a 64 KiB buffer. open accepts only regular
 * files and records their size. read, readByte and skip take bytes from the buffer, which refill
 * reloads once it is drained. m_bufferStart plus m_next always gives the file position, so
 * remaining can report what is left. The end flag is set only when refill gets nothing or a large
 * direct read comes up short.
 */
#include "core/psd/psdfile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace MyPSD {

namespace {
constexpr std::size_t BufferSize = 64 * 1024;
}

PsdFile::~PsdFile() {
    if (m_file) {
        std::fclose(m_file);
    }
}

bool PsdFile::open(const std::filesystem::path& path) {
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        return false;
    }
    struct stat status {};
    // Only regular files are accepted. For them st_size is the byte count that remaining measures
    // against.
    if (fstat(fileno(m_file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
    m_buffer.resize(BufferSize);
    return true;
}

bool PsdFile::refill() {
    // The drained buffer's bytes now lie behind the file position. Advancing the base before
    // reading keeps m_bufferStart + m_next equal to the file position.
    m_bufferStart += m_filled;
    m_next = 0;
    m_filled = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (m_filled == 0) {
        m_hitEnd = true;
    }
    return m_filled > 0;
}

std::size_t PsdFile::read(std::uint8_t* out, std::size_t n) {
    std::size_t copied = 0;
    while (copied < n) {
        if (m_next == m_filled) {
            // Large reads bypass the buffer.
            if (n - copied >= m_buffer.size()) {
                m_bufferStart += m_filled;
                m_next = m_filled = 0;
                const std::size_t got = std::fread(out + copied, 1, n - copied, m_file);
                m_bufferStart += got;
                copied += got;
                if (copied < n) {
                    m_hitEnd = true;
                }
                return copied;
            }
            if (!refill()) {
                return copied;
            }
        }
        const std::size_t chunk = std::min(n - copied, m_filled - m_next);
        std::memcpy(out + copied, m_buffer.data() + m_next, chunk);
        m_next += chunk;
        copied += chunk;
    }
    return copied;
}

std::int32_t PsdFile::readBigEndian(int n) {
    std::uint8_t bytes[4] = {};
    read(bytes, static_cast<std::size_t>(n));
    // Unread bytes stay zero from the initialiser, so a field cut off by the end of the file reads
    // as if padded with zeros.
    return ReadBigEndian(bytes, n);
}

std::uint64_t PsdFile::skip(std::uint64_t n) {
    std::uint64_t skipped = 0;
    while (skipped < n) {
        // Skipped bytes are read through the buffer rather than sought past.
        if (m_next == m_filled && !refill()) {
            break;
        }
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(n - skipped, m_filled - m_next));
        m_next += chunk;
        skipped += chunk;
    }
    return skipped;
}

std::uint64_t PsdFile::remaining() const {
    const std::uint64_t position = m_bufferStart + m_next;
    // Clamped to 0 so that a position past the recorded size cannot wrap around.
    return position < m_size ? m_size - position : 0;
}

} // namespace MyPSD
