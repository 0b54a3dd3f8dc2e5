// PCX files written by ImageMagick, decoded by us and by ImageMagick itself.

#include "core/decoders/pcx.h"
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

class PcxFromImageMagick : public testing::TestWithParam<WrittenCase> {};

TEST_P(PcxFromImageMagick, LooksAsImageMagickReadsIt) {
    if (!haveConvert()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    TempFolder folder;
    const auto pcx = folder.path() / "written.pcx";
    ASSERT_EQ(std::system(("convert -seed 3 -size 7x5 -density 150 -units PixelsPerInch " +
                           std::string(GetParam().arguments) + " '" + pcx.string() + "'")
                              .c_str()),
              0);
    const std::string file = readFile(pcx);
    const auto image = decodePcx({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->stride, 28u);
    EXPECT_EQ(image->format, RasterImage::Format::Rgba32);
    const std::string ours(image->bytes.begin(), image->bytes.end());
    EXPECT_EQ(ours, commandOutput("convert '" + pcx.string() + "' -depth 8 rgba:-"));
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
