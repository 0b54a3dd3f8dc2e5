#pragma once

#include <cstdint>
#include <span>

// Big-endian fields of file headers. The caller has checked that the bytes are there.
namespace lumetra {

inline std::uint16_t be16(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

inline std::uint32_t be32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

} // namespace lumetra
