/*
 * Wraps the pixel buffer of a core decoder's raster in a QImage without copying it. fitsBuffer
 * first checks each format against its buffer. The pixels are then rewritten in place: RGBA bytes
 * become Qt's native ARGB words, premultiplied unless every pixel is opaque, and BGR rows are
 * flipped top to bottom. adopt moves the buffer to the heap and lets the QImage's cleanup function
 * free it. loadedFromRaster turns the result, or the decoder's error, into a LoadedImage.
 */
#include "loaders/rasterconversion.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Buffer = std::vector<std::uint8_t>;

bool fitsBuffer(const lumetra::RasterImage& raster, std::size_t rowBytes) {
    // The stride must hold a row and be a multiple of four, and the buffer must hold height rows.
    // Dividing by the stride rather than multiplying it avoids overflow. The stride is known to be
    // nonzero by then, because rowBytes is positive.
    return raster.width > 0 && raster.height > 0 && raster.stride >= rowBytes &&
           raster.stride % 4 == 0 &&
           raster.bytes.size() / raster.stride >= static_cast<std::size_t>(raster.height);
}

// The QImage frees the buffer when its last copy goes.
QImage adopt(lumetra::RasterImage&& raster, QImage::Format format) {
    // The vector moves into a heap block, so its data pointer stays put for as long as the QImage
    // holds it.
    auto owned = std::make_unique<Buffer>(std::move(raster.bytes));
    QImage image(
        owned->data(), raster.width, raster.height, static_cast<qsizetype>(raster.stride), format,
        [](void* buffer) { delete static_cast<Buffer*>(buffer); }, owned.get());
    // If QImage refused the buffer, owned still holds it and frees it on return.
    if (image.isNull())
        return {};
    // Ownership passes to the image only once the image exists.
    owned.release();
    // A zero or negative resolution leaves Qt's default in place.
    if (raster.xppm > 0)
        image.setDotsPerMeterX(raster.xppm);
    if (raster.yppm > 0)
        image.setDotsPerMeterY(raster.yppm);
    return image;
}

bool isOpaque(const lumetra::RasterImage& raster) {
    for (int y = 0; y < raster.height; ++y) {
        const std::uint8_t* pixel = raster.bytes.data() + y * raster.stride;
        for (int x = 0; x < raster.width; ++x, pixel += 4) {
            if (pixel[3] != 0xFF)
                return false;
        }
    }
    return true;
}

// Opaque pictures draw faster without an alpha channel; the others as Qt blends them.
QImage fromRgba(lumetra::RasterImage&& raster) {
    if (!fitsBuffer(raster, static_cast<std::size_t>(raster.width) * 4))
        return {};
    // Opacity is decided before any pixel is rewritten, because the loop below overwrites the
    // bytes that hold alpha.
    const bool opaque = isOpaque(raster);
    for (int y = 0; y < raster.height; ++y) {
        std::uint8_t* pixel = raster.bytes.data() + y * raster.stride;
        for (int x = 0; x < raster.width; ++x, pixel += 4) {
            // qRgba packs the bytes into a 32-bit ARGB word. Copying that word over the four bytes
            // gives the native layout that the RGB32 and ARGB32 formats expect.
            QRgb argb = qRgba(pixel[0], pixel[1], pixel[2], pixel[3]);
            // Example: half-transparent red (255, 0, 0, 128) becomes (128, 0, 0, 128) after
            // premultiplying.
            if (!opaque)
                argb = qPremultiply(argb);
            std::memcpy(pixel, &argb, 4);
        }
    }
    return adopt(std::move(raster),
                 opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

QImage fromBgrBottomUp(lumetra::RasterImage&& raster) {
    const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * 3;
    if (!fitsBuffer(raster, rowBytes))
        return {};
    Buffer swap(rowBytes);
    // Rows swap in pairs from the outside in, and the middle row of an odd height stays put. Only
    // rowBytes move per row, so the padding bytes are untouched.
    for (int top = 0, bottom = raster.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = raster.bytes.data() + top * raster.stride;
        std::uint8_t* lower = raster.bytes.data() + bottom * raster.stride;
        std::memcpy(swap.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, swap.data(), rowBytes);
    }
    return adopt(std::move(raster), QImage::Format_BGR888);
}

} // namespace

QImage toQImage(lumetra::RasterImage&& raster) {
    switch (raster.format) {
    case lumetra::RasterImage::Format::Rgba32:
        return fromRgba(std::move(raster));
    case lumetra::RasterImage::Format::Bgr24BottomUp:
        return fromBgrBottomUp(std::move(raster));
    }
    // A format not handled above gives a null image.
    return {};
}

LoadedImage loadedFromRaster(lumetra::Result<lumetra::RasterImage>&& decoded, QSize fullSize) {
    LoadedImage loaded;
    if (!decoded) {
        loaded.error = QString::fromStdString(decoded.error().message);
        return loaded;
    }
    loaded.image = toQImage(std::move(decoded).value());
    // fullSize is taken from the converted image, so a failed conversion without a valid fullSize
    // reports a null size.
    loaded.fullSize = fullSize.isValid() ? fullSize : loaded.image.size();
    // Whatever left the result not ok, whether a rejected buffer, a refused allocation or an
    // unknown format, the same memory message is given.
    if (!loaded.ok())
        loaded.error = "Not enough memory for the picture.";
    return loaded;
}
