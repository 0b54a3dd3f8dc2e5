#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumetra {

// One page of a fax document as its decoder hands it over.
struct FaxPage {
    enum class Pixels {
        // One bit per pixel, the leftmost in the high bit, 1 for black; rows padded to four
        // bytes, top-down. What CCITT pages and other black-and-white TIFF pages give.
        Bilevel,
        // Four bytes per pixel in the order red, green, blue, alpha, rows top-down without
        // padding (stride = width * 4): grey and colour TIFF pages and DCX pages.
        Rgba32,
    };

    Pixels pixels = Pixels::Bilevel;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bytes;
    // Dots per inch as the file states them; 0 when it states none.
    double xdpi = 0;
    double ydpi = 0;
};

} // namespace lumetra
