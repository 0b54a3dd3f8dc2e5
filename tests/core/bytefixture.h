#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Building the bytes of files and expected pixels for the tests, byte by byte.
namespace lumetra {

using Bytes = std::vector<std::uint8_t>;

// The parts one after another.
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// value as n big-endian bytes.
inline std::string bigEndian(std::uint64_t value, int n) {
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (int i = n - 1; i >= 0; --i, value >>= 8) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    }
    return bytes;
}

// Stores value as two little-endian bytes at out[at].
inline void putLittleEndian16(Bytes& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The bytes of a string as a decoder takes them.
inline std::span<const std::uint8_t> asBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

} // namespace lumetra
