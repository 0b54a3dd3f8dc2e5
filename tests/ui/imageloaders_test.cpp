/*
 * Tests loadImage, the viewer's picture loader, against outside tools. Once per suite,
 * ImageMagick's convert writes one 37 x 23 picture for each row of formats into a shared folder.
 * Without convert, that folder stays null and SetUp skips every fixture test. The tests compare
 * sizes, depth text and pixels with ImageMagick, and damaged and plain PNM files with Pillow
 * through PillowReference. Further tests check JPEG 2000 classification through the shipped
 * file-type table, refusal of pictures too large to hold, two-colour shrinking, and missing files.
 */
#include "core/config/linefile.h"
#include "core/dispatch/classify.h"
#include "core/dispatch/filetypetable.h"
#include "loaders/imageloaders.h"
#include "loaders/localpath.h"
#include "pillowreference.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::ImageLoader;

namespace {

// One test picture: where it is written, which loader and format number loadImage is given, how
// convert writes it, and the depthText expected back.
struct Format {
    const char* file;
    ImageLoader loader;
    int format;
    // ImageMagick's options for writing it, and the format prefix of the file name.
    const char* options;
    const char* prefix;
    // The expected depthText is empty for the rows whose loader is expected to report none.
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
        // This returns before any folder is made, which tells SetUp to skip.
        if (std::system("command -v convert >/dev/null 2>&1") != 0)
            return;
        s_folder = new QTemporaryDir;
        for (const Format& format : formats) {
            // For the BMP row this expands to: convert -size 37x23 plasma:fractal -depth 8 -type
            // palette BMP3:'<folder>/a.bmp'. The quotes keep the temporary path as one argument.
            const QString command =
                QString("convert -size 37x23 plasma:fractal -depth 8 %1 %2'%3'")
                    .arg(format.options, format.prefix, s_folder->filePath(format.file));
            if (std::system(command.toLocal8Bit().constData()) != 0)
                ADD_FAILURE() << command.toStdString();
        }
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the folder and every picture in it.
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        if (!s_folder)
            GTEST_SKIP() << "ImageMagick's convert draws the pictures";
    }

    // This is only valid once SetUp has seen a non-null folder.
    static QString path(const char* file) { return s_folder->filePath(file); }

    static QTemporaryDir* s_folder;
};

QTemporaryDir* ImageLoadersTest::s_folder = nullptr;

LoadedImage load(const QString& path, const Format& format, QSize fit = {}) {
    // The picture is loaded at page 0, with an empty fit size unless one is given.
    return loadImage({path, format.loader, 0, format.format, fit});
}

TEST_F(ImageLoadersTest, EveryKindOfPictureLoadsAtItsSize) {
    for (const Format& format : formats) {
        const LoadedImage loaded = load(path(format.file), format);
        ASSERT_TRUE(loaded.ok()) << format.file << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.fullSize, QSize(37, 23)) << format.file;
        EXPECT_EQ(loaded.image.size(), QSize(37, 23)) << format.file;
        // With no fit given, both the full size and the decoded image must be the drawn 37 x 23.
        EXPECT_EQ(loaded.depthText, format.depth) << format.file;
        if (format.loader == ImageLoader::MultiPage) {
            EXPECT_EQ(loaded.pageCount, 1);
        }
    }
}

TEST_F(ImageLoadersTest, LosslessPicturesHaveImageMagicksPixels) {
    for (const Format& format : formats) {
        // JPEG and WBMP files are left out of the exact pixel comparison.
        if (QByteArray(format.file).endsWith(".jpg") || QByteArray(format.file).endsWith(".wbmp"))
            continue;
        const LoadedImage loaded = load(path(format.file), format);
        ASSERT_TRUE(loaded.ok()) << format.file;
        QProcess convert;
        // "[0]" reads the first frame only, and the result is written to standard output as raw
        // 8-bit RGBA for byte-by-byte comparison.
        convert.start("convert",
                      {path(format.file) + "[0]", "-auto-orient", "-depth", "8", "rgba:-"});
        ASSERT_TRUE(convert.waitForFinished());
        const QByteArray expected = convert.readAllStandardOutput();
        const QImage actual = loaded.image.convertToFormat(QImage::Format_RGBA8888);
        QByteArray pixels;
        // Scan lines may be padded, so only width * 4 bytes of each row are copied before
        // comparing.
        for (int y = 0; y < actual.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(actual.constScanLine(y)),
                          actual.width() * 4);
        EXPECT_EQ(pixels.size(), expected.size()) << format.file;
        EXPECT_TRUE(pixels == expected) << format.file;
    }
}

// Cut short or overwritten anywhere, a picture either fails or decodes to a picture no larger
// than its header (as Pillow reads it) says; nothing crashes, hangs or allocates without bound.
TEST_F(ImageLoadersTest, DamagedPicturesFailOrDecodeButNeverCrash) {
    if (!PillowReference::available())
        GTEST_SKIP() << "Pillow reads the sizes the damaged headers state";
    QTemporaryDir damaged;
    struct Damaged {
        QString file;
        const Format* format;
    };
    QList<Damaged> files;
    for (const Format& format : formats) {
        QFile source(path(format.file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // Each source gives 12 damaged files. Even cuts truncate to cut/12 of the length, so cut 0
        // is an empty file. Odd cuts overwrite 4 bytes there with a large value. For a 1200-byte
        // file, cut 3 overwrites bytes 300 to 303 and cut 4 keeps the first 400 bytes.
        for (int cut = 0; cut < 12; ++cut) {
            QByteArray broken = bytes;
            if (cut % 2 == 0)
                broken.truncate(bytes.size() * cut / 12);
            else
                broken.replace(bytes.size() * cut / 12, 4, "\xff\xff\xff\x7f");
            // The "cut-" prefix keeps each name unique while keeping the original extension, for
            // example "3-a.bmp".
            const QString file = damaged.filePath(QString("%1-%2").arg(cut).arg(format.file));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(broken);
            // The pointer refers to the static formats array, so it stays valid for the whole
            // loop.
            files.append({file, &format});
        }
    }
    QStringList paths;
    for (const Damaged& file : files)
        paths << file.file;
    // Pillow is asked once for every path and gives one entry per path, empty where it finds no
    // size.
    const QList<std::optional<QSize>> stated = PillowReference::statedSizes(paths);
    ASSERT_EQ(stated.size(), files.size());
    int compared = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const std::string name = files[i].file.toStdString();
        // A 20 x 20 fit also exercises the shrinking path on damaged data.
        const LoadedImage loaded = load(files[i].file, *files[i].format, QSize(20, 20));
        if (!loaded.ok()) {
            // Refusing a damaged file is fine, but the refusal must carry a message.
            EXPECT_FALSE(loaded.error.isEmpty()) << name;
            continue;
        }
        EXPECT_FALSE(loaded.image.size().isEmpty()) << name;
        EXPECT_LE(loaded.image.width(), loaded.fullSize.width()) << name;
        EXPECT_LE(loaded.image.height(), loaded.fullSize.height()) << name;
        // Without a size from Pillow, only the loader's own consistency checks apply.
        if (!stated[i])
            continue;
        ++compared;
        // The loader must never report a picture larger than the header states.
        EXPECT_LE(loaded.fullSize.width(), stated[i]->width()) << name;
        EXPECT_LE(loaded.fullSize.height(), stated[i]->height()) << name;
    }
    // Most damaged pictures still state their size to Pillow: the check above is no formality.
    EXPECT_GT(compared, files.size() / 2);
}

QString writeBytes(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

LoadedImage loadAsPnm(const QString& file) {
    return loadImage({file, ImageLoader::LibraryImage, 0, 14, {}});
}

// Plain (ASCII) PNM files, the bits of a PBM written with or without white space between them as
// netpbm's tools do, compared with Pillow's reading.
TEST(ImageLoadersPnm, PlainPnmFilesHavePillowsPixels) {
    if (!PillowReference::available() || std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Pillow reads the files, ImageMagick writes the grey and colour ones";
    QTemporaryDir folder;
    // The packed file has a comment line and each row's bits written without separators. The
    // spaced one puts the header on one line with a tab, follows a bit with CRLF when x % 4 == 0
    // and a space otherwise, and puts a comment after x = 6. For row 0, x = 0 and x = 3 give '1',
    // because x * x is divisible by 3.
    QByteArray packed = "P1\n# packed as pnmtoplainpnm writes it\n13 5\n";
    QByteArray spaced = "P1 13\t5 ";
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
            const char bit = (x * x + y) % 3 == 0 ? '1' : '0';
            packed.append(bit);
            spaced.append(bit).append(x % 4 == 0 ? "\r\n" : " ");
            if (x == 6)
                spaced.append("# a comment between pixels\n");
        }
        packed.append('\n');
    }
    QStringList files = {writeBytes(folder, "packed.pbm", packed),
                         writeBytes(folder, "spaced.pbm", spaced)};
    for (const char* name : {"grey.pgm", "colour.ppm"}) {
        files << folder.filePath(name);
        // "-compress none" makes convert write the plain ASCII form of PGM and PPM.
        const QString command = QString("convert -size 13x5 plasma:fractal -depth 8 "
                                        "-compress none '%1'")
                                    .arg(files.last());
        ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    }
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const LoadedImage loaded = loadAsPnm(file);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        // A largest difference of 0 means every pixel equals Pillow's reading.
        EXPECT_EQ(PillowReference::largestDifference(loaded.image, PillowReference::pixels(file)),
                  0);
    }
}

TEST(ImageLoadersPnm, BrokenPlainBitmapsAreRefusedWithAReason) {
    QTemporaryDir folder;
    // The cases: a 4 x 2 bitmap with only six bits, a '2' where only 0 or 1 may stand, a header
    // with no size, and a 99999 x 99999 size with four bits.
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut short", "P1\n4 2\n0101\n01"},
        {"not a bit", "P1\n2 1\n02"},
        {"no size", "P1\n# only a comment\n"},
        {"huge", "P1\n99999 99999\n0101"},
    };
    for (const auto& [name, bytes] : cases) {
        const LoadedImage loaded = loadAsPnm(writeBytes(folder, QString(name) + ".pbm", bytes));
        EXPECT_FALSE(loaded.ok()) << name;
        EXPECT_FALSE(loaded.error.isEmpty()) << name;
    }
}

// High-throughput JPEG 2000 (ojph_compress writes the codestream; the JPH file around it is
// written here) is found in the shipped file-type table and decoded by content. Compressed
// reversibly, it gives back the picture it was made from.
TEST(ImageLoadersHtj2k, HighThroughputJpeg2000FilesShowThePictureTheyWereMadeFrom) {
    if (std::system("command -v ojph_compress >/dev/null 2>&1") != 0 ||
        std::system("command -v convert >/dev/null 2>&1") != 0 || !PillowReference::available())
        GTEST_SKIP() << "OpenJPH's ojph_compress, ImageMagick and Pillow make the reference";
    QTemporaryDir folder;
    const QString source = folder.filePath("source.ppm");
    const QString codestream = folder.filePath("picture.jhc");
    // ojph_compress turns the PPM into a reversible, lossless codestream, so decoding must give
    // back the source pixels exactly.
    const QString command = QString("convert -size 37x23 plasma:fractal -depth 8 '%1' && "
                                    "ojph_compress -i '%1' -o '%2' -reversible true >/dev/null")
                                .arg(source, codestream);
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    QFile file(codestream);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stream = file.readAll();
    ASSERT_TRUE(stream.startsWith("\xff\x4f\xff\x51"));
    // A box is a 4-byte big-endian length that counts its own 8-byte header, then the 4-character
    // type, then the content. For example, 4 content bytes give the length bytes 00 00 00 0C.
    const auto box = [](const char* type, const QByteArray& content) {
        QByteArray out;
        const quint32 size = 8 + content.size();
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(size >> shift));
        return out + type + content;
    };
    // The length is given explicitly because the bytes contain zeros, which would end a plain
    // C-string constructor.
    const QByteArray header("\0\0\0\x17\0\0\0\x25\0\x03\x07\x07\0\0", 14);
    // The boxes go in order: signature, file type, a header box holding ihdr and colr, then the
    // codestream box.
    const QByteArray jph =
        box("jP  ", "\r\n\x87\n") + box("ftyp", QByteArray("jph \0\0\0\0jph ", 12)) +
        box("jp2h", box("ihdr", header) + box("colr", QByteArray("\x01\0\0\0\0\0\x10", 7))) +
        box("jp2c", stream);
    const QString wrapped = writeBytes(folder, "picture.jph", jph);

    const auto lines =
        lumetra::readLineFile(std::filesystem::path(LUMETRA_DATA_DIR) / "ini" / "filetypes.txt");
    ASSERT_TRUE(lines);
    const lumetra::FileTypeTable table(*lines);
    const QImage expected = PillowReference::pixels(source);
    for (const QString& path : {codestream, wrapped}) {
        SCOPED_TRACE(path.toStdString());
        // Both the bare codestream and the wrapped file must be classified as an image for the
        // library loader.
        const lumetra::ViewerCall call =
            lumetra::classifyFile(localPath(path), lumetra::PreviewMode::Normal, table);
        ASSERT_EQ(call.operation, lumetra::ViewerOperation::ShowImage);
        ASSERT_EQ(call.loader, ImageLoader::LibraryImage);
        // The page and format come from the classification, not from the test.
        const LoadedImage loaded = loadImage({path, call.loader, call.page, call.format, {}});
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(PillowReference::largestDifference(loaded.image, expected), 0);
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
    // A 14-byte file header (total size and pixel offset are both 54, headers only) is followed by
    // a 40-byte info header: width, height, 1 plane and 24 bits. The 24 zero bytes fill the rest
    // of the 40. 60000 * 60000 * 3 is about 10.8 GB of pixels.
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
        // Closing flushes the bytes before loadImage reads the file.
        file.close();
        const LoadedImage loaded = loadImage({file.fileName(), loader, 0, format, {}});
        EXPECT_FALSE(loaded.ok()) << name;
    }
}

// Qt's smooth filter turns 1-bit pictures black and white; the shrunk picture the viewer shows
// first must keep their two colours.
TEST(ImageLoadersFitted, TwoColourPicturesKeepTheirColoursWhenShrunk) {
    QTemporaryDir folder;
    QImage picture(200, 100, QImage::Format_Mono);
    // Index 0 is red and index 1 is blue. Filling with 0 and then setting the right half to 1
    // gives red on the left and blue on the right.
    picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    picture.fill(0);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, 1);
    const QString file = folder.filePath("two.png");
    ASSERT_TRUE(picture.save(file));
    const LoadedImage loaded = loadImage({file, ImageLoader::LibraryImage, 0, 4, QSize(50, 50)});
    ASSERT_TRUE(loaded.ok());
    ASSERT_EQ(loaded.image.depth(), 1);
    // Fitting 200 x 100 into 50 x 50 keeps the aspect, giving 50 x 25. Then x = 5 lies in the red
    // half and x = 45 in the blue half.
    ASSERT_EQ(loaded.fitted.size(), QSize(50, 25));
    EXPECT_EQ(loaded.fitted.pixel(5, 12), qRgb(255, 0, 0));
    EXPECT_EQ(loaded.fitted.pixel(45, 12), qRgb(0, 0, 255));
}

TEST(ImageLoadersMissing, AMissingFileIsAnErrorForEveryLoader) {
    for (const Format& format : formats) {
        // Each loader must fail with a message on a path that does not exist.
        const LoadedImage loaded = loadImage(
            {"/nonexistent/" + QString(format.file), format.loader, 0, format.format, {}});
        EXPECT_FALSE(loaded.ok()) << format.file;
        EXPECT_FALSE(loaded.error.isEmpty()) << format.file;
    }
}

} // namespace
