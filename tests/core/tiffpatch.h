#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Damaging a little-endian classic TIFF file on purpose, for the tests of what a reader does
// with a broken page.
namespace lumetra {

// Sets the first value of `tag` in directory `directory` (from 0) of a little-endian classic
// TIFF file; false when the file has no such directory or tag.
inline bool setTiffTagValue(std::string& tiff, int directory, std::uint16_t tag,
                            std::uint32_t value) {
    const auto read = [&tiff](std::size_t at, int bytes) -> std::uint32_t {
        std::uint32_t result = 0;
        for (int i = bytes - 1; i >= 0; --i)
            result = result << 8 | static_cast<std::uint8_t>(tiff.at(at + i));
        return result;
    };
    if (tiff.size() < 8 || tiff.compare(0, 4, "II*\0", 4) != 0)
        return false;
    std::size_t offset = read(4, 4);
    for (int skipped = 0; skipped < directory && offset != 0; ++skipped)
        offset = read(offset + 2 + 12 * read(offset, 2), 4);
    if (offset == 0)
        return false;
    for (std::uint32_t entry = 0, count = read(offset, 2); entry < count; ++entry) {
        const std::size_t at = offset + 2 + 12 * entry;
        if (read(at, 2) != tag)
            continue;
        const bool isShort = read(at + 2, 2) == 3;
        for (int i = 0; i < (isShort ? 2 : 4); ++i)
            tiff.at(at + 8 + i) = static_cast<char>(value >> (8 * i));
        return true;
    }
    return false;
}

} // namespace lumetra
