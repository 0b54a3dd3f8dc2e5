/*
 * The read position and any unfinished run live in members, so each call resumes where the last
 * one stopped; a run longer than `out` fills it and leaves m_runLeft for the next call.
 */
#include "core/decoders/sunrasterrle.h"

#include <algorithm>

namespace lumetra {

std::size_t SunRasterRle::expand(std::span<std::uint8_t> out) {
    constexpr std::uint8_t escape = 0x80;
    std::size_t written = 0;
    while (written < out.size()) {
        if (m_runLeft > 0) {
            const std::size_t count = std::min(m_runLeft, out.size() - written);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(written), count, m_runValue);
            written += count;
            m_runLeft -= count;
            continue;
        }
        if (m_position >= m_encoded.size()) {
            break;
        }
        const std::uint8_t byte = m_encoded[m_position++];
        if (byte != escape) {
            out[written++] = byte;
            continue;
        }
        // An escape, or an escape and count, with nothing after it is consumed and ends the data,
        // so later calls write nothing.
        if (m_position >= m_encoded.size()) {
            break;
        }
        const std::uint8_t count = m_encoded[m_position++];
        if (count == 0) {
            out[written++] = escape;
            continue;
        }
        if (m_position >= m_encoded.size()) {
            break;
        }
        m_runValue = m_encoded[m_position++];
        // n + 1 copies: 0x80 0x05 0x41 expands to six 0x41 bytes.
        m_runLeft = std::size_t{count} + 1;
    }
    return written;
}

} // namespace lumetra
