// Any bytes decode without reading or writing out of bounds; a page, when one is made, has a
// full RGBA buffer, and a refusal says why. The first byte picks the page, so later pages of
// the chain are reached too. Pages are limited to 16 MiB of pixels so that a run stays fast;
// the checks before allocating are the same at any limit.

#include "core/decoders/tiffimage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::uint64_t maxPixelBytes = std::uint64_t{16} << 20;
    const int page = data[0] % 4;
    const lumetra::TiffImage decoded =
        lumetra::decodeTiff({data + 1, size - 1}, page, maxPixelBytes);
    if (decoded.pageCount < 0)
        std::abort();
    if (!decoded.page.ok()) {
        if (decoded.page.error().message.empty())
            std::abort();
        return 0;
    }
    const lumetra::RasterImage& image = *decoded.page;
    if (page >= decoded.pageCount || image.width <= 0 || image.height <= 0 ||
        image.format != lumetra::RasterImage::Format::Rgba32 ||
        image.stride != 4 * static_cast<std::size_t>(image.width) ||
        image.bytes.size() != image.stride * static_cast<std::size_t>(image.height) ||
        image.bytes.size() > maxPixelBytes)
        std::abort();
    return 0;
}
