// Photoshop files written by ImageMagick, decoded by us and by ImageMagick itself.

#include "core/psd/mypsd.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

// ImageMagick's own reading of the composite as RGB triples top-down. Of 16-bit samples we
// show the high byte, where ImageMagick would round to 8 bits, so those are read whole.
std::string imageMagickRgb(const std::filesystem::path& psd, int depth) {
    const std::string pixels = commandOutput(
        "convert '" + psd.string() + "[0]' -endian MSB -depth " + std::to_string(depth) + " rgb:-");
    if (depth == 16) {
        std::string highBytes;
        for (std::size_t i = 0; i < pixels.size(); i += 2) {
            highBytes += pixels[i];
        }
        return highBytes;
    }
    return pixels;
}

std::string ourPixels(const RasterImage& image) {
    std::string pixels;
    for (int y = 0; y < image.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(image.height - 1 - y) * image.stride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* bgr = &image.bytes[row + 3 * static_cast<std::size_t>(x)];
            pixels +=
                {static_cast<char>(bgr[2]), static_cast<char>(bgr[1]), static_cast<char>(bgr[0])};
        }
    }
    return pixels;
}

struct WrittenCase {
    const char* name;
    const char* arguments; // what convert draws and how it stores it
    int depth;
};

class PsdFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(PsdFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto psd = folder.path() / "written.psd";
    ASSERT_EQ(writeWithImageMagick(GetParam().arguments, psd), 0);
    MyPSD::CPSD decoder;
    ASSERT_EQ(decoder.Load(psd), 0);
    const auto bitmap = decoder.DetachBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 13);
    EXPECT_EQ(bitmap->height, 7);
    EXPECT_EQ(ourPixels(*bitmap), imageMagickRgb(psd, GetParam().depth));
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, PsdFromImageMagick,
    testing::Values(
        WrittenCase{"Rgb8PackBits", "-size 13x7 plasma:fractal -seed 1 -depth 8 -compress RLE", 8},
        WrittenCase{"Rgb8Raw", "-size 13x7 gradient:red-blue -depth 8 -compress None", 8},
        WrittenCase{"Rgb16Raw", "-size 13x7 gradient:yellow-navy -depth 16 -compress None", 16},
        WrittenCase{"Grayscale8PackBits",
                    "-size 13x7 gradient: -colorspace gray -depth 8 -compress RLE", 8},
        WrittenCase{"Grayscale16Raw",
                    "-size 13x7 gradient: -colorspace gray -depth 16 -compress None", 16}),
    [](const testing::TestParamInfo<WrittenCase>& info) { return info.param.name; });

// ImageMagick writes no colour count (resource 1046), so its indexed files show white; it
// cannot read them back either, so there is nothing of its own to compare with.
class PsdFromImageMagickIndexed : public NeedsImageMagick<> {};

TEST_F(PsdFromImageMagickIndexed, ShowsWhiteWithoutColourCount) {
    TempFolder folder;
    const auto psd = folder.path() / "indexed.psd";
    ASSERT_EQ(
        writeWithImageMagick("-size 13x7 gradient:red-blue -depth 8 -colors 5 -type Palette", psd),
        0);
    MyPSD::CPSD decoder;
    ASSERT_EQ(decoder.Load(psd), 0);
    ASSERT_EQ(decoder.headerInfo().nColourMode, 2);
    EXPECT_EQ(decoder.colourModeData().nLength, 768);
    const auto bitmap = decoder.DetachBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(ourPixels(*bitmap), std::string(13 * 7 * 3, '\xFF'));
}

} // namespace
} // namespace lumetra
