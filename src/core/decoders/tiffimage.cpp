#include "core/decoders/tiffimage.h"

#include "core/decoders/tiffhandle.h"
#include "core/decoders/tifflayout.h"
#include "core/decoders/tiffrgba.h"
#include "core/decoders/tiffsamples.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <new>
#include <string>

namespace lumetra {

namespace {

// What libtiff and the sample reader may allocate at once: a strip or tile of 16-bit samples
// with alpha is twice the size of its RGBA pixels; a directory needs little.
std::uint64_t maxAllocationFor(std::uint64_t maxPixelBytes) {
    return std::max<std::uint64_t>(2 * maxPixelBytes, std::uint64_t{1} << 20);
}

// Resolution tags as pixels per metre; 0 when absent or not a length.
void readResolution(TIFF* tif, RasterImage& image) {
    float x = 0;
    float y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER)
        return;
    const double perMetre = unit == RESUNIT_INCH ? 1 / 0.0254 : 100;
    const auto toPpm = [perMetre](float value) {
        const double ppm = std::round(value * perMetre);
        return std::isfinite(ppm) && ppm > 0 && ppm < INT_MAX ? static_cast<int>(ppm) : 0;
    };
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x))
        image.xppm = toPpm(x);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        image.yppm = toPpm(y);
}

Result<RasterImage> decodePage(TIFF* tif, std::uint64_t maxPixelBytes,
                               const TiffMessages& messages) {
    const TiffLayout layout = readTiffLayout(tif);
    if (layout.width == 0 || layout.height == 0)
        return Error{EINVAL, messages.explain("The page has no pixels")};
    if (std::uint64_t{layout.width} * layout.height > maxPixelBytes / 4)
        return Error{EFBIG, "The page of " + std::to_string(layout.width) + " x " +
                                std::to_string(layout.height) +
                                " pixels is too large to be shown."};
    Result<RasterImage> image =
        readsTiffSamples(layout)
            ? readTiffSamples(tif, layout, maxAllocationFor(maxPixelBytes), messages)
            : readTiffRgba(tif, messages);
    if (image)
        readResolution(tif, image.value());
    return image;
}

TiffImage decodeOpened(Result<TiffHandle> opened, int page, std::uint64_t maxPixelBytes,
                       TiffMessages& messages) {
    if (!opened)
        return {opened.error(), 0};
    TIFF* tif = opened->get();
    const tdir_t directories = TIFFNumberOfDirectories(tif);
    const int pageCount = directories > INT_MAX ? INT_MAX : static_cast<int>(directories);
    if (page < 0 || page >= pageCount)
        return {Error{ERANGE, "The file has no page " + std::to_string(page + 1) + "."}, pageCount};
    messages.lastError.clear();
    if (page > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
        return {Error{EINVAL, messages.explain("Cannot read page " + std::to_string(page + 1))},
                pageCount};
    try {
        return {decodePage(tif, maxPixelBytes, messages), pageCount};
    } catch (const std::bad_alloc&) {
        return {Error{ENOMEM, "Not enough memory for the picture."}, pageCount};
    }
}

} // namespace

TiffImage decodeTiffFile(const std::filesystem::path& path, int page, std::uint64_t maxPixelBytes) {
    TiffMessages messages;
    return decodeOpened(openTiffFile(path, messages, maxAllocationFor(maxPixelBytes)), page,
                        maxPixelBytes, messages);
}

TiffImage decodeTiff(std::span<const std::uint8_t> bytes, int page, std::uint64_t maxPixelBytes) {
    TiffMessages messages;
    return decodeOpened(openTiffBytes(bytes, messages, maxAllocationFor(maxPixelBytes)), page,
                        maxPixelBytes, messages);
}

} // namespace lumetra
