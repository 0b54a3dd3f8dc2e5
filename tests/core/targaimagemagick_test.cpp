// Targa files written by ImageMagick, decoded by us and by ImageMagick itself.

#include "bytefixture.h"
#include "core/decoders/targa.h"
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

class TargaFromImageMagick : public NeedsImageMagick<testing::TestWithParam<WrittenCase>> {};

TEST_P(TargaFromImageMagick, LooksAsImageMagickReadsIt) {
    TempFolder folder;
    const auto tga = folder.path() / "written.tga";
    ASSERT_EQ(writeWithImageMagick("-seed 3 -size 7x5 " + std::string(GetParam().arguments), tga),
              0);
    const auto image = decodeTarga(asBytes(readFile(tga)));
    ASSERT_TRUE(image.ok()) << image.error().message;
    // ImageMagick reads rows in stored order and keeps the origin as an orientation tag.
    expectRgbaImage(*image, 7, 5, asBytes(imageMagickPixels(tga, "-auto-orient")));
}

const WrittenCase kWrittenCases[] = {
    {"TrueColour", "plasma: -depth 8"},
    {"TrueColourRle", "plasma: -depth 8 -compress RLE"},
    {"TopLeft", "plasma: -orient TopLeft"},
    {"TopRight", "plasma: -orient TopRight"},
    {"BottomRight", "plasma: -orient BottomRight"},
    {"Palette", "plasma: -type Palette"},
    {"PaletteRle", "plasma: -type Palette -compress RLE"},
    {"Grey", "plasma: -type Grayscale"},
    {"GreyRle", "plasma: -type Grayscale -compress RLE"},
    {"Alpha", "plasma: -alpha on -channel A -fx i/7 +channel"},
    {"AlphaRle", "plasma: -alpha on -channel A -fx i/7 +channel -compress RLE"},
    {"AlphaTopLeft", "plasma: -alpha on -channel A -fx j/5 +channel -orient TopLeft"},
    {"FlatRuns", "xc:teal -fill red -draw 'point 3,2' -compress RLE"},
};

INSTANTIATE_TEST_SUITE_P(Written, TargaFromImageMagick, testing::ValuesIn(kWrittenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumetra
