// Turning and mirroring a 6000 × 4000 picture as the image view does, in milliseconds.
//   build/release/bin/rotate_bench [runs]
#include "viewers/image/picturetransforms.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMilliseconds(int runs, const std::function<QImage()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QImage result = work();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (result.isNull())
            std::fprintf(stderr, "no result\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QImage picture(6000, 4000, QImage::Format_RGB888);
    QRandomGenerator random(1);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width() * 3; ++x)
            row[x] = uchar(random.generate());
    }
    const QImage wide = picture.convertToFormat(QImage::Format_RGB32);
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    using PictureTransforms::Operation;
    std::printf("6000 x 4000, median of %d runs\n", runs);
    std::printf("  turn right, 24-bit row by row   %8.1f ms\n", medianMilliseconds(runs, [&] {
                    return PictureTransforms::RotateByScanLines(picture, 24, true);
                }));
    std::printf("  turn left, 32-bit row by row    %8.1f ms\n", medianMilliseconds(runs, [&] {
                    return PictureTransforms::RotateByScanLines(wide, 32, false);
                }));
    std::printf("  turn right, 8-bit indexed       %8.1f ms\n", medianMilliseconds(runs, [&] {
                    return PictureTransforms::TransformByPixels(indexed, Operation::RotateRight);
                }));
    std::printf("  left-right mirror, 24-bit       %8.1f ms\n", medianMilliseconds(runs, [&] {
                    return PictureTransforms::TransformByPixels(picture, Operation::FlipHorizontal);
                }));
    std::printf("  up-down mirror, 24-bit          %8.1f ms\n", medianMilliseconds(runs, [&] {
                    return PictureTransforms::TransformByPixels(picture, Operation::FlipVertical);
                }));
    return 0;
}
