// PCX files written by ImageMagick, decoded by us and by ImageMagick itself; monochrome files
// written by Pillow and ImageMagick, decoded by us, Pillow and netpbm.

#include "bytefixture.h"
#include "core/decoders/pcx.h"
#include "decodedimage.h"
#include "referencedecoder.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

struct WrittenCase {
    const char* name;
    const char* arguments; // what convert draws and how it stores it
};

class PcxFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(PcxFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto pcx = folder.path() / "written.pcx";
    ASSERT_EQ(writeWithImageMagick("-seed 3 -size 7x5 -density 150 -units PixelsPerInch " +
                                       std::string(GetParam().arguments),
                                   pcx),
              0);
    const auto image = decodePcx(asBytes(readFile(pcx)));
    ASSERT_TRUE(image.ok()) << image.error().message;
    expectRgbaImage(*image, 7, 5, asBytes(imageMagickPixels(pcx)));
    EXPECT_EQ(image->xppm, 5906); // 150 dots per inch
    EXPECT_EQ(image->yppm, 5906);
}

const WrittenCase kWrittenCases[] = {
    {"Rgb", "plasma:"},
    {"Rgba", "plasma: -alpha on -channel A -fx i/7 +channel"},
    {"Palette", "plasma: -type Palette"},
    {"SixteenColours", "plasma: -colors 16 -type Palette"},
    {"Grey", "plasma: -type Grayscale"},
    {"FlatRuns", "xc:teal -fill red -draw 'point 3,2'"},
};

INSTANTIATE_TEST_SUITE_P(Written, PcxFromImageMagick, testing::ValuesIn(kWrittenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// netpbm's reading of a PCX file as RGBA bytes: it takes a monochrome image's two colours
// from the header palette unless that is empty.
std::string netpbmPixels(const std::filesystem::path& file) {
    return commandOutput("pcxtoppm '" + file.string() +
                         "' 2>/dev/null | convert ppm:- -depth 8 rgba:-");
}

struct MonochromeCase {
    const char* name;
    const char* writer; // writes mono.pcx from picture.png in the current folder
};

class PcxMonochrome : public NeedsPillowAndImageMagick<testing::TestWithParam<MonochromeCase>> {};

// Pillow leaves the header palette empty and stores white as 1; ImageMagick 6 stores black as
// 1 under a palette that says black, white, and alone reads its files back as it meant them.
TEST_P(PcxMonochrome, LooksAsPillowAndNetpbmReadIt) {
    if (!haveCommand("pcxtoppm")) {
        GTEST_SKIP() << "netpbm is not installed";
    }
    TempFolder folder;
    ASSERT_TRUE(runIn(folder.path(), "convert -size 13x5 xc:white -fill black -draw 'point 1,0' "
                                     "-draw 'line 0,4 12,2' -draw 'point 12,0' picture.png"));
    ASSERT_TRUE(runIn(folder.path(), GetParam().writer));
    const auto pcx = folder.path() / "mono.pcx";
    const std::string bytes = readFile(pcx);
    ASSERT_GT(bytes.size(), 66u);
    ASSERT_EQ(bytes[3], 1) << "not one bit per pixel";
    ASSERT_EQ(bytes[65], 1) << "not one plane";
    const auto image = decodePcx(asBytes(bytes));
    ASSERT_TRUE(image.ok()) << image.error().message;
    expectRgbaImage(*image, 13, 5, asBytes(pillowPixels(pcx)));
    EXPECT_EQ(decodedBytes(*image), netpbmPixels(pcx));
}

const MonochromeCase kMonochromeCases[] = {
    {"Pillow", "/usr/bin/python3 -c 'from PIL import Image\n"
               "Image.open(\"picture.png\").convert(\"1\").save(\"mono.pcx\")'"},
    // ImageMagick writes one bit per pixel only for a two-colour palette picture.
    {"ImageMagick", "convert picture.png -monochrome gif:- | convert gif:- mono.pcx"},
};

INSTANTIATE_TEST_SUITE_P(Written, PcxMonochrome, testing::ValuesIn(kMonochromeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
