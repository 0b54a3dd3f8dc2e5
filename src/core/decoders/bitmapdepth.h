#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lumetra {

// The pixel-format codes a Windows bitmap is reported with: the colour depth shown in the
// status bar comes from these, not from the decoded picture, which is always widened.
enum class BitmapDepth : std::uint8_t {
    Device = 0,
    Bits1 = 1,
    Bits4 = 2,
    Bits8 = 3,
    Bits15 = 4,
    Bits16 = 5,
    Bits24 = 6,
    Bits32 = 7,
    Custom = 8,
};

// The depth stated by a BMP file's headers (core and info headers of every version). A 16-bit
// bitmap is 15-bit unless its bit fields give green six bits. Anything unrecognised, including
// a header cut short, is Custom.
BitmapDepth bitmapDepthOf(std::span<const std::uint8_t> bytes);

// "Device", "1bit", "4bit", "8bit", "15bit", "16bit", "24bit", "32bit", "Custom".
std::string_view bitmapDepthText(BitmapDepth depth);

} // namespace lumetra
