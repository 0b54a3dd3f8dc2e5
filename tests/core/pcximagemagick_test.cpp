// PCX files written by ImageMagick, decoded by us and by ImageMagick itself.

#include "bytefixture.h"
#include "core/decoders/pcx.h"
#include "decodedimage.h"
#include "referencedecoder.h"
#include "tempfolder.h"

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

} // namespace
} // namespace lumetra
