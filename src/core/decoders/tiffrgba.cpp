#include "core/decoders/tiffrgba.h"

#include "core/decoders/tiffsamples.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <memory>

namespace lumetra {

namespace {

struct RgbaEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

bool allUntouched(const RasterImage& image) {
    return std::all_of(image.bytes.begin(), image.bytes.end(),
                       [](std::uint8_t b) { return b == 0; });
}

// libtiff hands over each pixel as A << 24 | B << 16 | G << 8 | R: on a little-endian machine
// that is already R, G, B, A in memory.
void toRgbaBytes(RasterImage& image) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t at = 0; at + 3 < image.bytes.size(); at += 4)
            std::reverse(image.bytes.begin() + at, image.bytes.begin() + at + 4);
    }
}

} // namespace

Result<RasterImage> readTiffRgba(TIFF* tif, const TiffMessages& messages) {
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(tif, reason))
        return Error{ENOTSUP, "Cannot show this kind of TIFF picture: " + std::string(reason)};
    TIFFRGBAImage state{};
    // Not stopping on errors: the strips or tiles that decode are shown.
    if (!TIFFRGBAImageBegin(&state, tif, 0, reason))
        return Error{EINVAL, "Cannot read the TIFF picture: " + std::string(reason)};
    const std::unique_ptr<TIFFRGBAImage, RgbaEnd> end(&state);
    // Telling libtiff that the page is stored as wanted keeps the rows in their stored order,
    // top-down, as the sample reader gives them.
    state.orientation = ORIENTATION_TOPLEFT;
    state.req_orientation = ORIENTATION_TOPLEFT;

    RasterImage image;
    image.width = static_cast<int>(state.width);
    image.height = static_cast<int>(state.height);
    image.stride = std::size_t{state.width} * 4;
    image.format = RasterImage::Format::Rgba32;
    image.bytes.resize(image.stride * state.height);
    // libtiff writes whole uint32 pixels; vector storage is aligned for them.
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bytes.data());
    if (!TIFFRGBAImageGet(&state, pixels, state.width, state.height) && allUntouched(image))
        return Error{EINVAL, messages.explain("Cannot decode the picture")};
    toRgbaBytes(image);
    if (state.alpha != 0)
        undoPremultipliedAlpha(image);
    return image;
}

} // namespace lumetra
