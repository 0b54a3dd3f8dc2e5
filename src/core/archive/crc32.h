#pragma once

#include <cstdint>
#include <span>

namespace lumetra {

// The CRC-32 of ZIP, gzip, ARJ and 7-Zip (reflected polynomial 0xEDB88320). Pass the previous
// result as crc to continue over more bytes; start with 0.
std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

} // namespace lumetra
