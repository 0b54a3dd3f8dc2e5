#include "core/decoders/bmp.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

using Bytes = std::vector<std::uint8_t>;

void little(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A BITMAPINFOHEADER bitmap; `palette` holds blue, green, red, reserved quads.
Bytes bitmap(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
             const Bytes& palette, const Bytes& pixels) {
    Bytes out = {'B', 'M'};
    little(out, 54 + palette.size() + pixels.size(), 4);
    little(out, 0, 4);
    little(out, 54 + palette.size(), 4);
    little(out, 40, 4);
    little(out, static_cast<std::uint32_t>(width), 4);
    little(out, static_cast<std::uint32_t>(height), 4);
    little(out, 1, 2);
    little(out, bits, 2);
    little(out, compression, 4);
    little(out, pixels.size(), 4);
    little(out, 3780, 4);
    little(out, 1890, 4);
    little(out, palette.size() / 4, 4);
    little(out, 0, 4);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<std::uint32_t> rgbaPixels(const RasterImage& image) {
    std::vector<std::uint32_t> out;
    for (std::size_t at = 0; at + 3 < image.bytes.size(); at += 4) {
        out.push_back(std::uint32_t{image.bytes[at]} << 24 | image.bytes[at + 1] << 16 |
                      image.bytes[at + 2] << 8 | image.bytes[at + 3]);
    }
    return out;
}

TEST(Bmp, PalettedPixelsBottomUpWithTheirResolution) {
    // 3 x 2 at 4 bits: rows padded to four bytes, bottom row first; index 5 is past the table.
    const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    const Bytes pixels = {0x01, 0x20, 0, 0, 0x25, 0x10, 0, 0};
    const auto image = decodeBmp(bitmap(3, 2, 4, 0, palette, pixels));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->xppm, 3780);
    EXPECT_EQ(image->yppm, 1890);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<std::uint32_t>{0x0000FFFF, 0x000000FF, 0x00FF00FF,
                                                              0xFF0000FF, 0x00FF00FF, 0x0000FFFF}));
}

TEST(Bmp, SixteenBitChannelsAreWidenedByRepeatingTheirHighBits) {
    // 5-5-5 without masks: 31 is 255, 16 is 132, 1 is 8.
    const Bytes pixels = {0xFF, 0x7F, 0x00, 0x40, 0x01, 0x00, 0, 0};
    const auto image = decodeBmp(bitmap(3, 1, 16, 0, {}, pixels));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(rgbaPixels(*image), (std::vector<std::uint32_t>{0xFFFFFFFF, 0x840000FF, 0x000008FF}));
}

Bytes cutTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(Bmp, WhatItDoesNotReadOrCannotHoldIsRefusedBeforeAllocating) {
    const struct {
        const char* name;
        Bytes bytes;
        int code;
    } cases[] = {
        {"run-length", bitmap(2, 2, 8, 1, Bytes(8, 0), {0, 0, 0, 1}), ENOTSUP},
        {"PNG inside", bitmap(2, 2, 0, 5, {}, {0x89, 'P', 'N', 'G'}), ENOTSUP},
        {"2 bits", bitmap(2, 2, 2, 0, {}, Bytes(8, 0)), ENOTSUP},
        {"over 1 GiB", bitmap(40000, -40000, 24, 0, {}, Bytes(8, 0)), EFBIG},
        {"a few bytes claiming 64 MiB", bitmap(4096, 4096, 32, 0, {}, Bytes(64, 0)), EINVAL},
        {"no width", bitmap(0, 2, 24, 0, {}, Bytes(8, 0)), EINVAL},
        {"no height", bitmap(2, 0, 24, 0, {}, Bytes(8, 0)), EINVAL},
        {"masks cut short", cutTo(bitmap(2, 2, 32, 3, {}, {}), 58), EINVAL},
        {"header cut short", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0}, EINVAL},
        {"no signature", Bytes(60, 0), EINVAL},
    };
    for (const auto& c : cases) {
        const auto image = decodeBmp(c.bytes);
        ASSERT_FALSE(image) << c.name;
        EXPECT_EQ(image.error().code, c.code) << c.name;
        EXPECT_FALSE(image.error().message.empty()) << c.name;
    }
}

TEST(Bmp, PixelsCutShortLeaveTheMissingRowsOpaqueBlack) {
    // 1 x 3 at 24 bits, bottom-up: only the bottom row is in the file.
    const auto image = decodeBmp(bitmap(1, 3, 24, 0, {}, {10, 20, 30, 0}));
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(rgbaPixels(*image), (std::vector<std::uint32_t>{0x000000FF, 0x000000FF, 0x1E140AFF}));
}

} // namespace
} // namespace lumetra
