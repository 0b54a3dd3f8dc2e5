#pragma once

#include <QImage>
#include <cstdint>
#include <span>

// Device-independent bitmaps as metafiles store them: a BITMAPINFO (header and colour table)
// and the pixel bits, either apart (EMF) or packed one after the other (WMF).
namespace MetafileDib {

struct Bitmap {
    QImage image; // top row first; null when the bitmap cannot be read
    // Stored bottom row first, so that source rectangles count their y from the bottom.
    bool bottomUp = true;
};

// keepAlpha: 32-bit pixels keep their fourth byte as premultiplied alpha (AlphaBlend).
Bitmap decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
              bool keepAlpha = false);
Bitmap decodePacked(std::span<const std::uint8_t> packed);

// Pixels a single bitmap may have; larger ones are not drawn.
inline constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

} // namespace MetafileDib
