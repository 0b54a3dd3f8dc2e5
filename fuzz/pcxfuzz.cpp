// Any bytes decode without reading or writing out of bounds; an image, when one is made, has
// the header window's size and a full RGBA buffer, and a refusal says why.

#include "core/decoders/pcx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int readLe16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any size is tried: the decoder allocates no more than the data could fill.
    int width = 0;
    int height = 0;
    if (size >= 12) {
        width = readLe16(data + 8) - readLe16(data + 4) + 1;
        height = readLe16(data + 10) - readLe16(data + 6) + 1;
    }
    const auto image = lumetra::decodePcx({data, size});
    if (!image.ok()) {
        if (image.error().message.empty()) {
            std::abort();
        }
        return 0;
    }
    if (image->width != width || image->height != height ||
        image->format != lumetra::RasterImage::Format::Rgba32 ||
        image->stride != 4 * static_cast<std::size_t>(image->width) ||
        image->bytes.size() != image->stride * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
    return 0;
}
