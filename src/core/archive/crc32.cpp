#include "core/archive/crc32.h"

#include <zlib.h>

namespace lumetra {

std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}

} // namespace lumetra
