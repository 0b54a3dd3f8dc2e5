#pragma once

#include "core/archive/bytesource.h"

#include <cstdint>
#include <optional>

namespace lumetra {

// What libarchive leaves out of an LHA entry: its packed size and the CRC-16 of its data.
struct LhaHeaderFields {
    std::uint64_t packedSize = 0;
    std::uint16_t crc16 = 0;
};

// The fields of the LHA header (level 0, 1, 2 or 3) that starts at `at`; nullopt when no
// header that fits the file starts there.
std::optional<LhaHeaderFields> readLhaHeader(const ByteSource& source, std::uint64_t at);

} // namespace lumetra
