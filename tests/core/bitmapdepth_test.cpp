#include "bytefixture.h"
#include "core/decoders/bitmapdepth.h"
#include "core/decoders/jasperfamily.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

// A BMP file's headers: the 14-byte file header, an info header of `infoSize` bytes with the
// bit count and compression, then the bit-field masks when given.
Bytes bmpHeaders(std::uint32_t infoSize, std::uint16_t bitCount, std::uint32_t compression = 0,
                 std::vector<std::uint32_t> masks = {}) {
    Bytes bytes(14 + infoSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        bytes[14 + i] = static_cast<std::uint8_t>(infoSize >> (8 * i));
    }
    if (infoSize == 12) {
        putLittleEndian16(bytes, 14 + 10, bitCount);
        return bytes;
    }
    putLittleEndian16(bytes, 14 + 14, bitCount);
    for (int i = 0; i < 4; ++i) {
        bytes[14 + 16 + i] = static_cast<std::uint8_t>(compression >> (8 * i));
    }
    for (const std::uint32_t mask : masks) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(mask >> (8 * i)));
        }
    }
    return bytes;
}

TEST(BitmapDepthTest, ReadsTheDepthFromEveryHeaderVersion) {
    struct Case {
        const char* name;
        Bytes bytes;
        BitmapDepth depth;
    };
    const Case cases[] = {
        {"1-bit", bmpHeaders(40, 1), BitmapDepth::Bits1},
        {"4-bit core header", bmpHeaders(12, 4), BitmapDepth::Bits4},
        {"8-bit", bmpHeaders(40, 8), BitmapDepth::Bits8},
        {"16-bit without masks", bmpHeaders(40, 16), BitmapDepth::Bits15},
        {"16-bit 5-6-5", bmpHeaders(40, 16, 3, {0xF800, 0x07E0, 0x001F}), BitmapDepth::Bits16},
        {"16-bit 5-5-5 masks", bmpHeaders(40, 16, 3, {0x7C00, 0x03E0, 0x001F}),
         BitmapDepth::Bits15},
        {"16-bit masks cut off", bmpHeaders(40, 16, 3), BitmapDepth::Custom},
        {"24-bit version 5", bmpHeaders(124, 24), BitmapDepth::Bits24},
        {"32-bit", bmpHeaders(108, 32), BitmapDepth::Bits32},
        {"2-bit", bmpHeaders(40, 2), BitmapDepth::Custom},
        {"header cut short", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0},
         BitmapDepth::Custom},
        {"not a bitmap", Bytes{'P', 'K', 3, 4}, BitmapDepth::Custom},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitmapDepthOf(c.bytes), c.depth) << c.name;
    }
    EXPECT_EQ(bitmapDepthText(BitmapDepth::Bits15), "15bit");
    EXPECT_EQ(bitmapDepthText(BitmapDepth::Device), "Device");
    EXPECT_EQ(bitmapDepthText(BitmapDepth::Custom), "Custom");
}

TEST(JasperFamilyTest, TellsThePictureByItsContent) {
    struct Case {
        std::string bytes;
        JasperContent content;
    };
    const Case cases[] = {
        {std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), JasperContent::Jpeg2000},
        {"\xff\x4f\xff\x51\0\0", JasperContent::Jpeg2000},
        {"PG ML + 8 2 2\n", JasperContent::Pgx},
        {"P6\n2 2\n255\n", JasperContent::Pnm},
        {"\x59\xa6\x6a\x95", JasperContent::SunRaster},
        {"BM", JasperContent::Bmp},
        {"\xff\xd8\xff\xe0", JasperContent::Jpeg},
        {"P7\n", JasperContent::Unknown},
        {"", JasperContent::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sniffJasperContent(asBytes(c.bytes)), c.content) << c.bytes;
    }
}

} // namespace
} // namespace lumetra
