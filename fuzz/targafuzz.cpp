// Any bytes decode without reading or writing out of bounds; an image, when one is made, has
// the header's size and a full RGBA buffer, and a refusal says why.

#include "core/decoders/targa.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any size is tried: the decoder allocates no more than the data could fill.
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
