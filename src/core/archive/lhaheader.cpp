#include "core/archive/lhaheader.h"

#include "core/bytes/littleendian.h"

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Levels 0 and 1 count their base header in one byte; level 2 in two.
constexpr std::uint64_t MaxBaseHeader = 0xFFFF + 2;

// Level 1: the 32-bit size at offset 7 covers the extended headers as well as the data; each
// extended header ends with the size of the next one, 0 for none.
std::optional<std::uint64_t> level1PackedSize(const ByteSource& source, Bytes base,
                                              std::uint64_t baseAt, std::uint64_t baseSize) {
    std::uint64_t remaining = le32(base, 7);
    std::uint64_t next = le16(base, baseSize - 2);
    std::uint64_t at = baseAt + baseSize;
    std::vector<std::uint8_t> buffer;
    while (next != 0) {
        if (next < 3 || next > remaining) {
            return std::nullopt;
        }
        const Bytes extended = source.view(at, next, buffer);
        if (extended.size() < next) {
            return std::nullopt;
        }
        remaining -= next;
        at += next;
        next = le16(extended, next - 2);
    }
    return remaining;
}

} // namespace

std::optional<LhaHeaderFields> readLhaHeader(const ByteSource& source, std::uint64_t at) {
    std::vector<std::uint8_t> buffer;
    const Bytes base = source.view(at, MaxBaseHeader, buffer);
    if (base.size() < 24 || base[2] != '-' || base[3] != 'l' || base[6] != '-') {
        return std::nullopt;
    }
    LhaHeaderFields fields;
    fields.packedSize = le32(base, 7);
    switch (base[20]) {
    case 0:
    case 1: {
        // Size byte, checksum, method, sizes, time, attribute, level, name, CRC-16.
        const std::uint64_t baseSize = std::uint64_t{base[0]} + 2;
        const std::uint64_t crcAt = 22 + std::uint64_t{base[21]};
        const bool level1 = base[20] == 1;
        if (crcAt + 2 + (level1 ? 3 : 0) > baseSize || !fits(base, 0, baseSize)) {
            return std::nullopt;
        }
        fields.crc16 = le16(base, crcAt);
        if (level1) {
            const auto packed = level1PackedSize(source, base, at, baseSize);
            if (!packed) {
                return std::nullopt;
            }
            fields.packedSize = *packed;
        }
        return fields;
    }
    case 2: {
        // Size, method, sizes, time, reserved byte, level, CRC-16, OS, then extended headers
        // within the size; a 0x42 header holds 64-bit sizes.
        const std::uint64_t headerSize = le16(base, 0);
        if (headerSize < 26 || !fits(base, 0, headerSize)) {
            return std::nullopt;
        }
        fields.crc16 = le16(base, 21);
        std::uint64_t next = le16(base, 24);
        for (std::uint64_t extended = 26; next >= 3 && next <= headerSize - extended;) {
            if (base[extended] == 0x42 && next >= 1 + 16 + 2) {
                fields.packedSize = le64(base, extended + 1);
            }
            extended += next;
            next = le16(base, extended - 2);
        }
        return fields;
    }
    case 3:
        fields.crc16 = le16(base, 21);
        return fields;
    default:
        return std::nullopt;
    }
}

} // namespace lumetra
