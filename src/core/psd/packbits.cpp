/*
 * Expands PackBits data from a PsdFile into a caller's buffer. It stops when the buffer is full or
 * the file runs out, and returns how many bytes it filled, so the caller can tell a short stream
 * from a complete one.
 */
#include "core/psd/packbits.h"

#include "core/psd/psdfile.h"

#include <algorithm>
#include <cstring>

namespace MyPSD {

std::size_t DecodePackBits(PsdFile& file, std::span<std::uint8_t> out) {
    std::size_t position = 0;
    while (position < out.size()) {
        const int header = file.readByte();
        // A negative header means the file has ended, so the bytes filled so far are returned.
        if (header < 0) {
            break;
        }
        const std::size_t space = out.size() - position;
        if (header < 128) {
            // A header of 2 is a literal run of 3 bytes copied straight from the file.
            const std::size_t length = static_cast<std::size_t>(header) + 1;
            const std::size_t kept = std::min(length, space);
            const std::size_t got = file.read(out.data() + position, kept);
            position += got;
            if (got < kept) {
                break;
            }
            // Drops the literal bytes that did not fit, so that the next header read lines up with
            // the next run.
            file.skip(length - kept);
        } else if (header > 128) {
            const int value = file.readByte();
            if (value < 0) {
                break;
            }
            // A header of 253 repeats the following byte 257 - 253 = 4 times, cut to the space
            // left.
            const std::size_t length = std::min<std::size_t>(257 - header, space);
            std::memset(out.data() + position, value, length);
            position += length;
        }
        // 128 is a no-op.
    }
    return position;
}

} // namespace MyPSD
