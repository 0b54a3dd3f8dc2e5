#pragma once

#include <cstdint>
#include <span>

// Little-endian fields of file headers. The caller has checked that the bytes are there.
namespace lumetra {

inline std::uint16_t le16(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t le32(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

inline std::uint64_t le64(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return std::uint64_t{le32(bytes, at)} | std::uint64_t{le32(bytes, at + 4)} << 32;
}

// Whether size bytes from at lie inside, without overflowing.
inline bool fits(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t size) {
    return at <= bytes.size() && size <= bytes.size() - at;
}

} // namespace lumetra
