// Any bytes decode without reading or writing out of bounds; an image, when one is made, has
// the header's size and a full RGBA buffer, and a refusal says why.

#include "core/decoders/targa.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Headers of more than 4 million pixels would have most runs fill buffers of up to a
    // gigabyte; how such sizes are refused is covered by the unit tests.
    if (size >= 16) {
        const std::size_t width = data[12] | (data[13] << 8);
        const std::size_t height = data[14] | (data[15] << 8);
        if (width * height > (std::size_t{1} << 22)) {
            return 0;
        }
    }
    const auto image = lumetra::decodeTarga({data, size});
    if (!image.ok()) {
        if (image.error().message.empty()) {
            std::abort();
        }
        return 0;
    }
    if (image->width != (data[12] | (data[13] << 8)) ||
        image->height != (data[14] | (data[15] << 8)) ||
        image->format != lumetra::RasterImage::Format::Rgba32 ||
        image->stride != 4 * static_cast<std::size_t>(image->width) ||
        image->bytes.size() != image->stride * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
    return 0;
}
