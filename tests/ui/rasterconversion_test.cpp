#include "loaders/rasterconversion.h"

#include <gtest/gtest.h>

namespace {

lumetra::RasterImage rgbaRaster(int width, int height, std::uint8_t alpha) {
    lumetra::RasterImage raster;
    raster.width = width;
    raster.height = height;
    raster.format = lumetra::RasterImage::Format::Rgba32;
    raster.stride = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raster.bytes.insert(raster.bytes.end(), {std::uint8_t(10 * x), std::uint8_t(20 * y),
                                                     std::uint8_t(200), alpha});
    return raster;
}

// Rows padded to four bytes, bottom row first; blue, green, red.
lumetra::RasterImage bgrRaster(int width, int height) {
    lumetra::RasterImage raster;
    raster.width = width;
    raster.height = height;
    raster.format = lumetra::RasterImage::Format::Bgr24BottomUp;
    raster.stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    raster.bytes.assign(raster.stride * height, 0);
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = raster.bytes.data() + stored * raster.stride + 3 * x;
            pixel[0] = std::uint8_t(7 * x);
            pixel[1] = std::uint8_t(30 * y);
            pixel[2] = 99;
        }
    }
    return raster;
}

// The picture takes over the decoder's buffer: a picture of 1 GiB is never held twice.
TEST(RasterConversion, ThePictureTakesOverTheDecodersBufferAndItsResolution) {
    struct Case {
        const char* name;
        lumetra::RasterImage raster;
        QImage::Format format;
    };
    Case cases[] = {
        {"opaque RGBA", rgbaRaster(5, 3, 255), QImage::Format_RGB32},
        {"translucent RGBA", rgbaRaster(5, 3, 128), QImage::Format_ARGB32_Premultiplied},
        {"BGR, odd height", bgrRaster(5, 3), QImage::Format_BGR888},
        {"BGR, even height", bgrRaster(6, 4), QImage::Format_BGR888},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.raster.xppm = 11811;
        c.raster.yppm = 5906;
        const bool bgr = c.raster.format == lumetra::RasterImage::Format::Bgr24BottomUp;
        const QSize size(c.raster.width, c.raster.height);
        const std::uint8_t alpha = bgr ? 255 : c.raster.bytes[3];
        const std::uint8_t* buffer = c.raster.bytes.data();
        const QImage image = toQImage(std::move(c.raster));
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.constBits(), buffer);
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.dotsPerMeterX(), 11811);
        EXPECT_EQ(image.dotsPerMeterY(), 5906);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected =
                    bgr ? qRgb(99, 30 * y, 7 * x) : qRgba(10 * x, 20 * y, 200, alpha);
                const QRgb actual = image.pixelColor(x, y).rgba();
                ASSERT_LE(qAbs(qRed(actual) - qRed(expected)), 1) << x << "," << y;
                ASSERT_LE(qAbs(qGreen(actual) - qGreen(expected)), 1) << x << "," << y;
                ASSERT_LE(qAbs(qBlue(actual) - qBlue(expected)), 1) << x << "," << y;
                ASSERT_EQ(qAlpha(actual), qAlpha(expected));
            }
        }
    }
}

TEST(RasterConversion, RastersThatDoNotHoldTheirSizeGiveNoPicture) {
    lumetra::RasterImage shortRows = rgbaRaster(5, 3, 255);
    shortRows.bytes.resize(shortRows.bytes.size() - 1);
    lumetra::RasterImage narrowStride = rgbaRaster(5, 3, 255);
    narrowStride.stride = 16;
    lumetra::RasterImage empty;
    empty.format = lumetra::RasterImage::Format::Rgba32;
    for (lumetra::RasterImage* raster : {&shortRows, &narrowStride, &empty}) {
        EXPECT_TRUE(toQImage(std::move(*raster)).isNull());
    }
    const LoadedImage failed = loadedFromRaster(lumetra::Error{22, "Not a readable image."});
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error, "Not a readable image.");
}

} // namespace
