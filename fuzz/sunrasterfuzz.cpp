// Any bytes decode without reading or writing out of bounds, and an image, when one is made,
// has the header's size and a full RGBA buffer.

#include "core/decoders/sunraster.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto word = [data](std::size_t index) {
        const std::uint8_t* p = data + 4 * index;
        return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 |
               std::uint64_t{p[3]};
    };
    // Any size is tried: the decoder allocates no more than the data could fill.
    const auto image = lumetra::decodeSunRaster(std::span(data, size));
    if (!image) {
        return 0;
    }
    if (image->format != lumetra::RasterImage::Format::Rgba32 ||
        static_cast<std::uint64_t>(image->width) != word(1) ||
        static_cast<std::uint64_t>(image->height) != word(2) ||
        image->stride != 4 * static_cast<std::size_t>(image->width) ||
        image->bytes.size() != image->stride * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
    return 0;
}
