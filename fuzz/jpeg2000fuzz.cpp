// Any bytes decode, at full size and reduced, without reading or writing out of bounds; an image,
// when one is made, has the size the headers promise for that reduction and a full RGBA buffer,
// and a refusal says why.

#include "core/decoders/jpeg2000.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::uint64_t halved(std::uint64_t size, int times) {
    return (size + (std::uint64_t{1} << times) - 1) >> times;
}

void check(std::span<const std::uint8_t> bytes, const lumetra::Jpeg2000Info& info, int reduce) {
    const auto image = lumetra::decodeJpeg2000(bytes, reduce);
    if (!image) {
        if (image.error().message.empty()) {
            std::abort();
        }
        return;
    }
    // Past the last level the reduction is clamped. An image origin off 0 may round the
    // reduced size one pixel down.
    const int applied = reduce < info.resolutionLevels ? reduce : info.resolutionLevels - 1;
    const std::uint64_t width = halved(static_cast<std::uint64_t>(info.width), applied);
    const std::uint64_t height = halved(static_cast<std::uint64_t>(info.height), applied);
    if (image->format != lumetra::RasterImage::Format::Rgba32 || image->width <= 0 ||
        image->height <= 0 || static_cast<std::uint64_t>(image->width) > width ||
        static_cast<std::uint64_t>(image->width) + 1 < width ||
        static_cast<std::uint64_t>(image->height) > height ||
        static_cast<std::uint64_t>(image->height) + 1 < height ||
        image->stride != 4 * static_cast<std::size_t>(image->width) ||
        image->bytes.size() != image->stride * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto info = lumetra::probeJpeg2000(bytes);
    if (!info) {
        if (info.error().message.empty()) {
            std::abort();
        }
        // Whatever the probe refuses, decoding must refuse too.
        if (lumetra::decodeJpeg2000(bytes)) {
            std::abort();
        }
        return 0;
    }
    if (info->width <= 0 || info->height <= 0 || info->components <= 0 ||
        info->resolutionLevels <= 0) {
        std::abort();
    }
    // Headers of more than 4 million pixels or 16 components would have most runs allocate up to
    // gigabytes; how such sizes are refused is covered by the unit tests.
    if (static_cast<std::uint64_t>(info->width) * static_cast<std::uint64_t>(info->height) >
            (std::uint64_t{1} << 22) ||
        info->components > 16) {
        return 0;
    }
    check(bytes, *info, 0);
    check(bytes, *info, 1);
    if (info->resolutionLevels > 2) {
        check(bytes, *info, info->resolutionLevels - 1);
    }
    return 0;
}
