#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumetra {

// Pixels as a core decoder hands them over; the loaders turn them into a QImage.
struct RasterImage {
    enum class Format {
        // Three bytes per pixel in the order blue, green, red; rows padded to four bytes and
        // stored bottom-up, as in a 24-bit BMP.
        Bgr24BottomUp,
        // Four bytes per pixel in the order red, green, blue, alpha (not premultiplied); rows
        // stored top-down without padding (stride = width * 4). What our picture decoders give.
        Rgba32,
    };

    int width = 0;
    int height = 0;
    std::size_t stride = 0; // bytes per stored row
    Format format = Format::Bgr24BottomUp;
    std::vector<std::uint8_t> bytes;
    int xppm = 0; // pixels per metre
    int yppm = 0;
};

} // namespace lumetra
