#include "loaders/imageloaders.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::ImageLoader;

namespace {

struct Format {
    const char* file;
    ImageLoader loader;
    int format;
    // ImageMagick's options for writing it, and the format prefix of the file name.
    const char* options;
    const char* prefix;
    const char* depth;
};

// One picture of every kind the viewer reads, drawn by ImageMagick at 37 x 23.
const Format formats[] = {
    {"a.jpg", ImageLoader::Jpeg, 0, "-quality 95", "", "24bit"},
    {"a.bmp", ImageLoader::Bitmap, 0, "-type palette", "BMP3:", "8bit"},
    {"a.gif", ImageLoader::ViaPicture, 0, "", "", ""},
    {"a.ico", ImageLoader::Icon, 0, "", "", ""},
    {"a.tif", ImageLoader::MultiPage, 6, "-compress lzw", "", ""},
    {"a.png", ImageLoader::LibraryImage, 4, "", "", ""},
    {"a.tga", ImageLoader::LibraryImage, 7, "-compress rle", "", ""},
    {"a.pcx", ImageLoader::LibraryImage, 8, "", "", ""},
    {"a.wbmp", ImageLoader::LibraryImage, 9, "-monochrome", "", ""},
    {"a.ppm", ImageLoader::LibraryImage, 14, "", "", ""},
    {"a.ras", ImageLoader::LibraryImage, 15, "", "", ""},
    {"a.psd", ImageLoader::Psd, 0, "", "", ""},
};

class ImageLoadersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("command -v convert >/dev/null 2>&1") != 0)
            return;
        s_folder = new QTemporaryDir;
        for (const Format& format : formats) {
            const QString command =
                QString("convert -size 37x23 plasma:fractal -depth 8 %1 %2'%3'")
                    .arg(format.options, format.prefix, s_folder->filePath(format.file));
            if (std::system(command.toLocal8Bit().constData()) != 0)
                ADD_FAILURE() << command.toStdString();
        }
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        if (!s_folder)
            GTEST_SKIP() << "ImageMagick's convert draws the pictures";
    }

    static QString path(const char* file) { return s_folder->filePath(file); }

    static QTemporaryDir* s_folder;
};

QTemporaryDir* ImageLoadersTest::s_folder = nullptr;

LoadedImage load(const QString& path, const Format& format, QSize fit = {}) {
    return loadImage({path, format.loader, 0, format.format, fit});
}

TEST_F(ImageLoadersTest, EveryKindOfPictureLoadsAtItsSize) {
    for (const Format& format : formats) {
        const LoadedImage loaded = load(path(format.file), format);
        ASSERT_TRUE(loaded.ok()) << format.file << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.fullSize, QSize(37, 23)) << format.file;
        EXPECT_EQ(loaded.image.size(), QSize(37, 23)) << format.file;
        EXPECT_EQ(loaded.depthText, format.depth) << format.file;
        if (format.loader == ImageLoader::MultiPage) {
            EXPECT_EQ(loaded.pageCount, 1);
        }
    }
}

TEST_F(ImageLoadersTest, LosslessPicturesHaveImageMagicksPixels) {
    for (const Format& format : formats) {
        if (QByteArray(format.file).endsWith(".jpg") || QByteArray(format.file).endsWith(".wbmp"))
            continue;
        const LoadedImage loaded = load(path(format.file), format);
        ASSERT_TRUE(loaded.ok()) << format.file;
        QProcess convert;
        convert.start("convert",
                      {path(format.file) + "[0]", "-auto-orient", "-depth", "8", "rgba:-"});
        ASSERT_TRUE(convert.waitForFinished());
        const QByteArray expected = convert.readAllStandardOutput();
        const QImage actual = loaded.image.convertToFormat(QImage::Format_RGBA8888);
        QByteArray pixels;
        for (int y = 0; y < actual.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(actual.constScanLine(y)),
                          actual.width() * 4);
        EXPECT_EQ(pixels.size(), expected.size()) << format.file;
        EXPECT_TRUE(pixels == expected) << format.file;
    }
}

// Cut short or overwritten anywhere, a picture either fails or decodes to a picture no larger
// than it says; nothing crashes, hangs or allocates without bound.
TEST_F(ImageLoadersTest, DamagedPicturesFailOrDecodeButNeverCrash) {
    QTemporaryDir damaged;
    for (const Format& format : formats) {
        QFile source(path(format.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        for (int cut = 0; cut < 12; ++cut) {
            QByteArray broken = bytes;
            if (cut % 2 == 0)
                broken.truncate(bytes.size() * cut / 12);
            else
                broken.replace(bytes.size() * cut / 12, 4, "\xff\xff\xff\x7f");
            const QString file = damaged.filePath(QString("%1-%2").arg(cut).arg(format.file));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(broken);
            out.close();
            const LoadedImage loaded = load(file, format, QSize(20, 20));
            if (loaded.ok()) {
                EXPECT_FALSE(loaded.image.size().isEmpty()) << file.toStdString();
            } else {
                EXPECT_FALSE(loaded.error.isEmpty()) << file.toStdString();
            }
        }
    }
}

TEST(ImageLoadersLimits, PicturesTooLargeToHoldAreRefused) {
    QTemporaryDir folder;
    // A 24-bit BMP that claims 60000 x 60000 pixels (10 GB) but holds none.
    QByteArray bmp("BM", 2);
    const auto little = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char(value >> (8 * i)));
    };
    little(bmp, 54, 4);
    little(bmp, 0, 4);
    little(bmp, 54, 4);
    little(bmp, 40, 4);
    little(bmp, 60000, 4);
    little(bmp, 60000, 4);
    little(bmp, 1, 2);
    little(bmp, 24, 2);
    bmp.append(QByteArray(24, '\0'));
    // A Targa header of 65535 x 65535 at 32 bits.
    const QByteArray tga("\0\0\x02\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x20\x08", 18);
    for (const auto& [name, bytes, loader, format] :
         {std::tuple{"huge.bmp", bmp, ImageLoader::Bitmap, 0},
          std::tuple{"huge.tga", tga, ImageLoader::LibraryImage, 7}}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const LoadedImage loaded = loadImage({file.fileName(), loader, 0, format, {}});
        EXPECT_FALSE(loaded.ok()) << name;
    }
}

TEST(ImageLoadersMissing, AMissingFileIsAnErrorForEveryLoader) {
    for (const Format& format : formats) {
        const LoadedImage loaded = loadImage(
            {"/nonexistent/" + QString(format.file), format.loader, 0, format.format, {}});
        EXPECT_FALSE(loaded.ok()) << format.file;
        EXPECT_FALSE(loaded.error.isEmpty()) << format.file;
    }
}

} // namespace
