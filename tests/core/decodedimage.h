#pragma once

#include "bytefixture.h"
#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

// Checking what a picture decoder gives.
namespace lumetra {

// The decoded pixel bytes, to compare with a reference decoder's output.
inline std::string decodedBytes(const RasterImage& image) {
    return {image.bytes.begin(), image.bytes.end()};
}

// Checks that image is width × height pixels of top-down RGBA holding exactly expected.
inline void expectRgbaImage(const RasterImage& image, int width, int height,
                            std::span<const std::uint8_t> expected) {
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.stride, 4 * static_cast<std::size_t>(width));
    EXPECT_EQ(image.format, RasterImage::Format::Rgba32);
    EXPECT_EQ(image.bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

// Checks that a decoder refused its input with code and said why.
inline void expectRefused(const Result<RasterImage>& image, int code) {
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().code, code);
    EXPECT_FALSE(image.error().message.empty());
}

// Opaque pixels as expected RGBA; black is also what decoders leave where data is missing.
inline const Bytes R = {255, 0, 0, 255};
inline const Bytes G = {0, 255, 0, 255};
inline const Bytes B = {0, 0, 255, 255};
inline const Bytes K = {0, 0, 0, 255};
inline const Bytes W = {255, 255, 255, 255};

} // namespace lumetra
