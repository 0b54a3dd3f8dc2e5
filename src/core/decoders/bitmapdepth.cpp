#include "core/decoders/bitmapdepth.h"

#include "core/bytes/littleendian.h"

#include <bit>

namespace lumetra {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t coreHeaderSize = 12;
constexpr std::uint32_t bitFieldsCompression = 3;

// A 16-bit bitmap is 5-6-5 only when its green mask says so; without masks it is 5-5-5.
BitmapDepth sixteenBitDepth(std::span<const std::uint8_t> bytes, std::size_t infoSize) {
    const std::uint32_t compression = le32(bytes, fileHeaderSize + 16);
    if (compression != bitFieldsCompression) {
        return BitmapDepth::Bits15;
    }
    // Masks follow a 40-byte header and sit inside the larger ones at the same place.
    const std::size_t greenMaskAt = fileHeaderSize + 40 + 4;
    if (infoSize < 40 || bytes.size() < greenMaskAt + 4) {
        return BitmapDepth::Custom;
    }
    return std::popcount(le32(bytes, greenMaskAt)) == 6 ? BitmapDepth::Bits16 : BitmapDepth::Bits15;
}

} // namespace

BitmapDepth bitmapDepthOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < fileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        return BitmapDepth::Custom;
    }
    const std::size_t infoSize = le32(bytes, fileHeaderSize);
    const bool core = infoSize == coreHeaderSize;
    const std::size_t bitCountAt = fileHeaderSize + (core ? 10 : 14);
    if (infoSize < coreHeaderSize || bytes.size() < bitCountAt + 2 ||
        (!core && bytes.size() < fileHeaderSize + 20)) {
        return BitmapDepth::Custom;
    }
    switch (le16(bytes, bitCountAt)) {
    case 1:
        return BitmapDepth::Bits1;
    case 4:
        return BitmapDepth::Bits4;
    case 8:
        return BitmapDepth::Bits8;
    case 16:
        return core ? BitmapDepth::Bits15 : sixteenBitDepth(bytes, infoSize);
    case 24:
        return BitmapDepth::Bits24;
    case 32:
        return BitmapDepth::Bits32;
    default:
        return BitmapDepth::Custom;
    }
}

std::string_view bitmapDepthText(BitmapDepth depth) {
    switch (depth) {
    case BitmapDepth::Device:
        return "Device";
    case BitmapDepth::Bits1:
        return "1bit";
    case BitmapDepth::Bits4:
        return "4bit";
    case BitmapDepth::Bits8:
        return "8bit";
    case BitmapDepth::Bits15:
        return "15bit";
    case BitmapDepth::Bits16:
        return "16bit";
    case BitmapDepth::Bits24:
        return "24bit";
    case BitmapDepth::Bits32:
        return "32bit";
    case BitmapDepth::Custom:
        break;
    }
    return "Custom";
}

} // namespace lumetra
