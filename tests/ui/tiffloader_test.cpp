// TIFF pages through the multi-page loader, as the image viewer asks for them, compared with
// ImageMagick's reading of the same page.

#include "loaders/imageloaders.h"
#include "tests/core/tiffpatch.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::ImageLoader;

namespace {

class TiffLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v convert >/dev/null && command -v tiffcp >/dev/null") != 0)
            GTEST_SKIP() << "ImageMagick and libtiff's tools write the pictures";
        ASSERT_TRUE(run("convert -size 37x23 plasma:fractal -depth 8 p.png && "
                        "convert -size 37x23 gradient:black-white -depth 16 g.png"));
    }

    bool run(const QString& commands) {
        return QProcess::execute("sh", {"-c", "cd '" + m_folder.path() + "' && " + commands}) == 0;
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }

    static LoadedImage load(const QString& file, int page = 0) {
        return loadImage({file, ImageLoader::MultiPage, page, 6, {}});
    }

    static QByteArray imageMagickRgb(const QString& file) {
        QProcess convert;
        convert.start("convert", {file, "-depth", "8", "rgb:-"});
        convert.waitForFinished();
        return convert.readAllStandardOutput();
    }

    static QByteArray rgbOf(const QImage& image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray bytes;
        for (int y = 0; y < rgb.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        return bytes;
    }

    QTemporaryDir m_folder;
};

TEST_F(TiffLoaderTest, DeepSamplesShowImageMagicksPixels) {
    const struct {
        const char* file;
        const char* commands;
    } pages[] = {
        {"rgb12.tif", "convert p.png -depth 12 rgb12.tif"},
        {"rgb16.tif", "convert p.png -depth 16 -define tiff:endian=msb rgb16.tif"},
        {"grey16be.tif", "convert g.png -depth 16 -define tiff:endian=msb grey16be.tif"},
        {"grey16le.tif", "convert g.png -depth 16 -define tiff:endian=lsb grey16le.tif"},
        {"grey16tiled.tif", "convert g.png -depth 16 g.tif && "
                            "tiffcp -t -w 16 -l 16 g.tif grey16tiled.tif"},
        {"grey16white.tif", "convert g.png -depth 16 grey16white.tif && "
                            "tiffset -s 262 0 grey16white.tif"},
    };
    for (const auto& page : pages) {
        ASSERT_TRUE(run(page.commands)) << page.commands;
        const LoadedImage loaded = load(path(page.file));
        ASSERT_TRUE(loaded.ok()) << page.file << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), QSize(37, 23)) << page.file;
        EXPECT_EQ(loaded.pageCount, 1) << page.file;
        EXPECT_TRUE(rgbOf(loaded.image) == imageMagickRgb(path(page.file))) << page.file;
    }
}

// libtiff's own reading cannot show floating-point samples; Qt's plugin still does.
TEST_F(TiffLoaderTest, FloatingPointSamplesStillLoad) {
    ASSERT_TRUE(
        run("convert p.png -define quantum:format=floating-point -depth 32 -compress zip f.tif"));
    const LoadedImage loaded = load(path("f.tif"));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.image.size(), QSize(37, 23));
    EXPECT_EQ(loaded.pageCount, 1);
}

TEST_F(TiffLoaderTest, APageThatCannotBeReadStillReportsThePages) {
    ASSERT_TRUE(run("convert -size 8x6 xc:red xc:lime xc:blue -compress lzw pages.tif"));
    // The second page's strip lies past the end of the file.
    QFile file(path("pages.tif"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    std::string bytes = file.readAll().toStdString();
    ASSERT_TRUE(lumetra::setTiffTagValue(bytes, 1, 273, 4000000));
    file.seek(0);
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    const LoadedImage broken = load(path("pages.tif"), 1);
    EXPECT_FALSE(broken.ok());
    EXPECT_FALSE(broken.error.isEmpty());
    EXPECT_EQ(broken.pageCount, 3);
    const LoadedImage last = load(path("pages.tif"), 2);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last.image.pixelColor(0, 0), QColor(Qt::blue));
    const LoadedImage beyond = load(path("pages.tif"), 3);
    EXPECT_FALSE(beyond.ok());
    EXPECT_TRUE(beyond.error.contains("no page 4")) << beyond.error.toStdString();
    EXPECT_EQ(beyond.pageCount, 3);
}

} // namespace
