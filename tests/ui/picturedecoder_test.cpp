#include "loaders/picturedecoder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumetra::ImageLoader;

namespace {

class PictureDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString makePng(const QString& name, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(picture.save(path, "png"));
        return path;
    }

    // Asks for the picture; when it is not cached, waits for it to be decoded.
    bool cachedAfterDecoding(PictureDecoder& decoder, const ImageRequest& request) {
        QSignalSpy decoded(&decoder, &PictureDecoder::decoded);
        if (decoder.request(request))
            return true;
        EXPECT_TRUE(decoded.wait(10000));
        return false;
    }

    QTemporaryDir m_folder;
};

// A picture the cache could not hold with anything else, or a failed decode, is not kept: the
// next visit decodes again instead of holding its memory meanwhile.
TEST_F(PictureDecoderTest, OnlyPicturesThatFitTheCacheAreKept) {
    // 100 x 100 RGB32 pixels take 40,000 bytes.
    PictureDecoder decoder(nullptr, 50000);
    QFile garbage(m_folder.filePath("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    const struct {
        QString path;
        bool kept;
    } cases[] = {
        {makePng("small.png", QSize(100, 100)), true},
        {makePng("large.png", QSize(200, 200)), false},
        {garbage.fileName(), false},
    };
    for (const auto& [path, kept] : cases) {
        SCOPED_TRACE(path.toStdString());
        const ImageRequest request{path, ImageLoader::LibraryImage, 0, 4, {}};
        EXPECT_FALSE(cachedAfterDecoding(decoder, request));
        EXPECT_EQ(cachedAfterDecoding(decoder, request), kept);
    }
}

} // namespace
