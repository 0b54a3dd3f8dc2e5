// Black-and-white pictures averaged to grey, against the exact area average worked out in
// floating point.

#include "loaders/bilevelshrink.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// When ink is 1 the color table maps index 1 to black, and otherwise index 0 is black; the pixel
// index is picked so that ink is black under either table.
QImage randomMono(QSize size, unsigned seed, bool oneIsBlack) {
    QImage image(size, QImage::Format_Mono);
    image.setColorTable(oneIsBlack ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                   : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
    std::mt19937 random(seed);
    // Sparse ink in runs, like print, with some rows left empty.
    for (int y = 0; y < size.height(); ++y) {
        // About one row in four is left blank; in the other rows each pixel is ink with a 1 in 5
        // chance. A fixed seed makes every picture reproducible.
        const bool blank = random() % 4 == 0;
        for (int x = 0; x < size.width(); ++x) {
            const bool ink = !blank && (random() % 5 == 0);
            image.setPixel(x, y, ink == oneIsBlack ? 1 : 0);
        }
    }
    return image;
}

// The share of ink each target pixel covers, as grey.
int exactGrey(const QImage& mono, QSize target, int tx, int ty) {
    const double sx = double(mono.width()) / target.width();
    const double sy = double(mono.height()) / target.height();
    const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
    double ink = 0;
    // The minimum with the image height keeps ceil(y1) from reaching past the last row at the
    // bottom edge.
    for (int y = int(y0); y < std::min<double>(mono.height(), std::ceil(y1)); ++y) {
        const double h = std::min<double>(y1, y + 1) - std::max<double>(y0, y);
        for (int x = int(x0); x < std::min<double>(mono.width(), std::ceil(x1)); ++x) {
            const double w = std::min<double>(x1, x + 1) - std::max<double>(x0, x);
            if (qGray(mono.pixel(x, y)) == 0)
                ink += w * h;
        }
    }
    return int(std::lround(255 - 255 * ink / (sx * sy)));
}

TEST(BilevelShrinkTest, GreyIsTheShareOfInkEachPixelCovers) {
    const struct {
        QSize source;
        QSize target;
        bool oneIsBlack;
    } cases[] = {
        {{300, 200}, {97, 61}, true},   // both smaller
        {{300, 200}, {150, 100}, true}, // by whole factors
        {{300, 200}, {97, 333}, true},  // narrower but taller, as a 98-dpi page fitted
        {{301, 77}, {301, 154}, true},  // rows doubled, as at 100 %
        {{123, 45}, {50, 20}, false},   // ink as 0
    };
    for (const auto& c : cases) {
        // The target width serves as the seed, so each case always gets the same picture.
        const QImage mono = randomMono(c.source, unsigned(c.target.width()), c.oneIsBlack);
        const QImage grey = shrinkBilevel(mono, c.target);
        ASSERT_EQ(grey.size(), c.target);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        int worst = 0;
        for (int y = 0; y < c.target.height(); ++y)
            for (int x = 0; x < c.target.width(); ++x)
                worst = std::max(
                    worst, std::abs(qGray(grey.pixel(x, y)) - exactGrey(mono, c.target, x, y)));
        // A difference of one grey level is allowed for rounding.
        EXPECT_LE(worst, 1) << c.source.width() << "x" << c.source.height() << " to "
                            << c.target.width() << "x" << c.target.height();
    }
}

// Both a non-mono source and a target of zero width return a null image.
TEST(BilevelShrinkTest, RefusesWhatItCannotShrink) {
    EXPECT_TRUE(shrinkBilevel(QImage(10, 10, QImage::Format_RGB32), QSize(5, 5)).isNull());
    EXPECT_TRUE(shrinkBilevel(QImage(10, 10, QImage::Format_Mono), QSize(0, 5)).isNull());
}

} // namespace
