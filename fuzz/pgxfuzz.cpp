// Any bytes decode without reading or writing out of bounds, and an image, when one is made,
// has a full buffer of opaque grey RGBA pixels.

#include "core/decoders/pgx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any size is tried: the decoder allocates no more than the data could fill.
    const auto image = lumetra::decodePgx(std::span(data, size));
    if (!image) {
        return 0;
    }
    if (image->format != lumetra::RasterImage::Format::Rgba32 || image->width <= 0 ||
        image->height <= 0 || image->stride != 4 * static_cast<std::size_t>(image->width) ||
        image->bytes.size() != image->stride * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
    for (std::size_t i = 0; i < image->bytes.size(); i += 4) {
        const std::uint8_t* pixel = &image->bytes[i];
        if (pixel[1] != pixel[0] || pixel[2] != pixel[0] || pixel[3] != 0xff) {
            std::abort();
        }
    }
    return 0;
}
