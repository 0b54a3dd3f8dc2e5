#include "loaders/rasterconversion.h"

#include <cstring>

namespace {

bool fitsBuffer(const lumetra::RasterImage& raster, std::size_t rowBytes) {
    return raster.width > 0 && raster.height > 0 && raster.stride >= rowBytes &&
           raster.bytes.size() / raster.stride >= static_cast<std::size_t>(raster.height);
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

QImage fromRgba(const lumetra::RasterImage& raster) {
    const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * 4;
    if (!fitsBuffer(raster, rowBytes))
        return {};
    QImage image(raster.width, raster.height, QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(image.scanLine(y), raster.bytes.data() + y * raster.stride, rowBytes);
    // Opaque pictures draw faster without an alpha channel.
    return image.convertToFormat(isOpaque(raster) ? QImage::Format_RGB32
                                                  : QImage::Format_ARGB32_Premultiplied);
}

QImage fromBgrBottomUp(const lumetra::RasterImage& raster) {
    const std::size_t rowBytes = static_cast<std::size_t>(raster.width) * 3;
    if (!fitsBuffer(raster, rowBytes))
        return {};
    QImage image(raster.width, raster.height, QImage::Format_BGR888);
    if (image.isNull())
        return {};
    for (int y = 0; y < raster.height; ++y) {
        const std::size_t sourceRow = static_cast<std::size_t>(raster.height - 1 - y);
        std::memcpy(image.scanLine(y), raster.bytes.data() + sourceRow * raster.stride, rowBytes);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage toQImage(const lumetra::RasterImage& raster) {
    switch (raster.format) {
    case lumetra::RasterImage::Format::Rgba32:
        return fromRgba(raster);
    case lumetra::RasterImage::Format::Bgr24BottomUp:
        return fromBgrBottomUp(raster);
    }
    return {};
}
