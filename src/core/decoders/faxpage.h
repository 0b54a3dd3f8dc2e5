#pragma once

#include "core/decoders/rasterimage.h"

#include <cstddef>
#include <cstdint>
#include <utility>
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

// A page from a decoder's Rgba32 picture, without a resolution.
inline FaxPage faxPageFromRgba(RasterImage&& image) {
    FaxPage page;
    page.pixels = FaxPage::Pixels::Rgba32;
    page.width = image.width;
    page.height = image.height;
    page.stride = image.stride;
    page.bytes = std::move(image.bytes);
    return page;
}

} // namespace lumetra
