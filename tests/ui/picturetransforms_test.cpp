#include "viewers/image/picturetransforms.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using PictureTransforms::Operation;

namespace {

// A picture of random pixels in the given format (random indexes for indexed formats).
QImage randomPicture(QImage::Format format, QSize size = QSize(100, 50)) {
    QImage picture(size, format);
    QRandomGenerator random(7);
    if (picture.depth() <= 8) {
        const int colours = picture.depth() == 1 ? 2 : 256;
        QList<QRgb> table;
        for (int i = 0; i < colours; ++i)
            table << QRgb(random.generate() | 0xFF000000u);
        picture.setColorTable(table);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, random.bounded(colours));
    } else {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    return picture;
}

const QImage::Format formats[] = {QImage::Format_Mono, QImage::Format_Indexed8,
                                  QImage::Format_RGB888, QImage::Format_RGB32};

TEST(PictureTransformsTest, QuarterTurnsMovePixelsAndSwapTheSize) {
    for (const QImage::Format format : formats) {
        const QImage picture = randomPicture(format);
        const QImage right = PictureTransforms::TransformByPixels(picture, Operation::RotateRight);
        const QImage left = PictureTransforms::TransformByPixels(picture, Operation::RotateLeft);
        ASSERT_EQ(right.size(), QSize(50, 100)) << format;
        ASSERT_EQ(left.size(), QSize(50, 100)) << format;
        EXPECT_EQ(right.format(), format);
        // Turning right, the top-left pixel goes to the top-right corner; left, to bottom-left.
        EXPECT_EQ(right.pixel(49, 0), picture.pixel(0, 0)) << format;
        EXPECT_EQ(right.pixel(49 - 7, 3), picture.pixel(3, 7)) << format;
        EXPECT_EQ(left.pixel(0, 99), picture.pixel(0, 0)) << format;
        EXPECT_EQ(left.pixel(7, 99 - 3), picture.pixel(3, 7)) << format;
    }
}

TEST(PictureTransformsTest, TurnsAndMirrorsUndoThemselves) {
    for (const QImage::Format format : formats) {
        const QImage picture = randomPicture(format);
        QImage turned = picture;
        for (int turn = 0; turn < 4; ++turn)
            turned = PictureTransforms::TransformByPixels(turned, Operation::RotateRight);
        EXPECT_EQ(turned, picture) << "four right turns, format " << format;
        const QImage back = PictureTransforms::TransformByPixels(
            PictureTransforms::TransformByPixels(picture, Operation::RotateLeft),
            Operation::RotateRight);
        EXPECT_EQ(back, picture) << "left then right, format " << format;
        for (const Operation mirror : {Operation::FlipHorizontal, Operation::FlipVertical}) {
            const QImage once = PictureTransforms::TransformByPixels(picture, mirror);
            EXPECT_NE(once, picture);
            EXPECT_EQ(PictureTransforms::TransformByPixels(once, mirror), picture) << format;
        }
    }
}

TEST(PictureTransformsTest, RowByRowTurnsWorkAtTheirDepth) {
    const QImage picture = randomPicture(QImage::Format_RGB32);
    for (const int depth : {24, 32}) {
        QImage turned = picture;
        for (int turn = 0; turn < 4; ++turn)
            turned = PictureTransforms::RotateByScanLines(turned, depth, turn % 2 == 0);
        EXPECT_EQ(turned.depth(), depth);
        EXPECT_EQ(turned.convertToFormat(QImage::Format_RGB32), picture) << depth;
        const QImage right = PictureTransforms::RotateByScanLines(picture, depth, true);
        EXPECT_EQ(right.size(), QSize(50, 100));
        EXPECT_EQ(right.pixel(49 - 7, 3), picture.pixel(3, 7)) << depth;
    }
}

// Any sequence of operations, replayed from the recorded orientation, gives the same pixels.
TEST(PictureTransformsTest, TheOrientationReplaysAnySequence) {
    const QImage picture = randomPicture(QImage::Format_RGB32, QSize(7, 5));
    const Operation all[] = {Operation::RotateLeft, Operation::RotateRight, Operation::FlipVertical,
                             Operation::FlipHorizontal};
    QRandomGenerator random(11);
    for (int sequence = 0; sequence < 50; ++sequence) {
        PictureOrientation orientation;
        QImage expected = picture;
        for (int step = 0; step < 1 + sequence % 6; ++step) {
            const Operation operation = all[random.bounded(4)];
            orientation.apply(operation);
            expected = PictureTransforms::TransformByPixels(expected, operation);
        }
        EXPECT_EQ(orientation.applyTo(picture), expected) << "sequence " << sequence;
        EXPECT_EQ(orientation.applyTo(picture.size()), expected.size());
    }
}

} // namespace
