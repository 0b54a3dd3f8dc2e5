#include "loaders/imageloaders.h"
#include "loaders/localpath.h"
#include "temporaryfolder.h"

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every byte string survives the trip through QString, and valid UTF-8 reads as itself.
TEST(LocalPath, BytesSurviveTheRoundTrip) {
    const std::vector<std::string> names = {
        "/tmp/plain.txt",
        "/tmp/caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.txt", // UTF-8 of 2, 3 and 4 bytes
        "/tmp/caf\xE9.txt",                                   // Latin-1
        "/tmp/\xFF\xFE\x80\xBF",                              // never UTF-8
        "/tmp/\xC3",                                          // cut short at the end
        "/tmp/\xE2\x82.txt",                                  // cut short before ASCII
        "/tmp/\xC0\xAF",                                      // overlong "/"
        "/tmp/\xED\xA0\x80\xED\xB3\xA9",                      // UTF-8 of surrogates
        "/tmp/\xF4\x90\x80\x80",                              // beyond U+10FFFF
        "/tmp/\xF0\x9F\x98\x80\xE9",                          // an escape after a pair
        "",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString path = fromLocalPath(name);
        EXPECT_EQ(localPath(path).native(), name);
        EXPECT_EQ(fromLocalPath(localPath(path).native()), path);
    }
    EXPECT_EQ(fromLocalPath("/tmp/caf\xC3\xA9"), QString::fromUtf8("/tmp/caf\xC3\xA9"));
    EXPECT_NE(fromLocalPath("/tmp/caf\xE9"), fromLocalPath("/tmp/caf\xEF\xBF\xBD"));
}

TEST(LocalPath, TypedTextIsUtf8) {
    EXPECT_EQ(localPath(QString::fromUtf8("/home/\xC3\xA9t\xC3\xA9")).native(),
              "/home/\xC3\xA9t\xC3\xA9");
    // A character above U+FFFF is a surrogate pair, not two escapes.
    EXPECT_EQ(localPath(QString::fromUcs4(U"/\U0001DCE9")).native(), "/\xF0\x9D\xB3\xA9");
}

TEST(LocalPath, ReadableNameDecodesFromTheCodePage) {
    EXPECT_EQ(readablePath(fromLocalPath("/tmp/caf\xE9.txt")),
              QString::fromUtf8("/tmp/caf\xC3\xA9.txt"));
    EXPECT_EQ(readablePath(fromLocalPath("/tmp/\xE9"), "windows-1251"),
              QString::fromUtf8("/tmp/\xD0\xB9"));
    const QString utf8 = QString::fromUtf8("/tmp/caf\xC3\xA9.txt");
    EXPECT_EQ(readablePath(utf8), utf8);
}

// Pictures that Qt's readers decode are found under a name that is not UTF-8 too, where Qt's
// own opening by name looks for a look-alike.
TEST(LocalPath, PicturesReadByQtAreFoundByTheirBytes) {
    TemporaryFolder folder;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const auto& [name, format, loader] :
         {std::tuple{"caf\xE9.png", "png", lumetra::ImageLoader::ViaPicture},
          std::tuple{"caf\xE9.jpg", "jpeg", lumetra::ImageLoader::Jpeg},
          std::tuple{"caf\xE9.ico", "ico", lumetra::ImageLoader::Icon}}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, format));
        const std::string file = localPath(folder.path()).native() + "/" + name;
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());

        ImageRequest request;
        request.path = fromLocalPath(file);
        request.loader = loader;
        const LoadedImage loaded = loadImage(request);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.fullSize, QSize(6, 4));
    }
}

} // namespace
