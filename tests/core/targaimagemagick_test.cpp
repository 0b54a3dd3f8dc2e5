// Targa files written by ImageMagick, decoded by us and by ImageMagick itself.

#include "core/decoders/targa.h"
#include "tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

bool haveConvert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

struct WrittenCase {
    const char* name;
    const char* arguments; // what convert draws and how it stores it
};

class TargaFromImageMagick : public testing::TestWithParam<WrittenCase> {};

TEST_P(TargaFromImageMagick, LooksAsImageMagickReadsIt) {
    if (!haveConvert()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    TempFolder folder;
    const auto tga = folder.path() / "written.tga";
    ASSERT_EQ(std::system(("convert -seed 3 -size 7x5 " + std::string(GetParam().arguments) + " '" +
                           tga.string() + "'")
                              .c_str()),
              0);
    const std::string file = readFile(tga);
    const auto image =
        decodeTarga({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->stride, 28u);
    EXPECT_EQ(image->format, RasterImage::Format::Rgba32);
    const std::string ours(image->bytes.begin(), image->bytes.end());
    // ImageMagick reads rows in stored order and keeps the origin as an orientation tag.
    EXPECT_EQ(ours, commandOutput("convert '" + tga.string() + "' -auto-orient -depth 8 rgba:-"));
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
