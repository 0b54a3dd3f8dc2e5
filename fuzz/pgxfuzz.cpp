// Any bytes decode without reading or writing out of bounds, and an image, when one is made,
// has a full buffer of opaque grey RGBA pixels.

#include "core/decoders/pgx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Headers of more than 4 million pixels would have most runs fill black images of up to a
    // gigabyte; how such sizes are refused is covered by the unit tests. The last two numbers
    // of the first line are the width and height.
    std::uint64_t numbers[2] = {0, 0};
    bool inNumber = false;
    for (std::size_t i = 0; i < size && i < 256 && data[i] != '\n'; ++i) {
        if (data[i] >= '0' && data[i] <= '9') {
            if (!inNumber) {
                numbers[0] = numbers[1];
                numbers[1] = 0;
            }
            numbers[1] = numbers[1] * 10 + (data[i] - '0');
            inNumber = numbers[1] < (std::uint64_t{1} << 32);
            if (!inNumber) {
                return 0;
            }
        } else {
            inNumber = false;
        }
    }
    if (numbers[0] * numbers[1] > (std::uint64_t{1} << 22)) {
        return 0;
    }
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
