// Time from "show this picture" to the fitted picture painted in a 1280 × 800 image panel,
// against the command-line decoders decoding the same file at a reduced scale:
//   build/release/bin/imageshow_bench [RUNS]
// A 6000 × 4000 JPEG (quality 90, 4:2:0) against djpeg -scale 1/4, and a 4000 × 3000 JPEG 2000
// made by opj_compress with its defaults (lossless, six resolutions) against opj_decompress -r.
// Full decodes are printed for reference. Each figure is the median of RUNS runs (default 7).
#include "imagebench.h"
#include "loaders/fitting.h"
#include "loaders/imageloaders.h"
#include "quiethost.h"
#include "viewers/image/imagepanel.h"
#include "viewers/image/picturebox.h"
#include "viewers/image/picturecontrol.h"

#include <QApplication>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

using imagebench::millisecondsSince;
using imagebench::Samples;
using imagebench::timeProgram;
using lumetra::ImageLoader;
using Clock = std::chrono::steady_clock;

namespace {

constexpr QSize panelSize(1280, 800);

struct Shown {
    double milliseconds = -1;
    QSize box;     // device pixels the picture was fitted into
    QSize decoded; // the picture as decoded, before fitting
};

// A fresh panel each time, so that its decoder's cache cannot answer from memory. Setting the
// panel up is not timed; decoding on the worker, the hop back and the paint are.
Shown showFitted(const QString& path, ImageLoader loader, int format) {
    QuietHost host;
    host.m_file = path;
    ImagePanel panel(&host);
    panel.resize(panelSize);
    panel.show();
    QApplication::processEvents();

    bool settled = false;
    QObject::connect(&panel, &ImagePanel::imageSettled, [&settled] { settled = true; });
    Shown shown;
    shown.box = panel.sboximg->deviceSize();
    const auto start = Clock::now();
    panel.ShowImage(loader, 0, format);
    while (!settled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    panel.img->repaint();
    const double elapsed = millisecondsSince(start);
    if (panel.img->picture().isNull())
        return shown;
    shown.milliseconds = elapsed;
    shown.decoded = panel.img->picture().size();
    return shown;
}

// The loader alone, on this thread, asked as the panel asks for a fitted picture, and the
// smooth shrink it ends with, timed apart.
struct Loaded {
    double milliseconds = -1;
    double fitMilliseconds = -1;
};

Loaded loadDirectly(const QString& path, ImageLoader loader, int format, QSize box) {
    Loaded result;
    auto start = Clock::now();
    const LoadedImage loaded = loadImage({path, loader, 0, format, box, true});
    if (!loaded.ok())
        return result;
    result.milliseconds = millisecondsSince(start);
    start = Clock::now();
    const QImage fitted = loaded.image.scaled(fittedSize(loaded.fullSize, box),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.fitMilliseconds = fitted.isNull() ? -1 : millisecondsSince(start);
    return result;
}

void printLine(const char* label, const Samples& samples) {
    const double median = samples.median();
    if (median < 0)
        std::printf("  %-34s failed or not available\n", label);
    else
        std::printf("  %-34s %8.1f ms\n", label, median);
}

void printRatio(const char* label, const Samples& ours, const Samples& theirs) {
    if (ours.median() > 0 && theirs.median() > 0)
        std::printf("  %-34s %8.2f\n", label, ours.median() / theirs.median());
}

double megabytes(const QString& path) {
    return double(QFileInfo(path).size()) / 1e6;
}

void benchJpeg(const QTemporaryDir& folder, int runs) {
    const QString djpeg = imagebench::findTool({"/usr/bin/djpeg", "djpeg"});
    const QString path = folder.filePath("photo.jpg");
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(imagebench::photoLike(6000, 4000, 1))) {
        std::printf("JPEG: cannot write the test picture: %s\n", qPrintable(writer.errorString()));
        return;
    }

    showFitted(path, ImageLoader::Jpeg, 0); // loads the image plugins and warms the file cache
    Samples shown, loaded, fit, quarter, full;
    Shown last;
    for (int run = 0; run < runs; ++run) {
        last = showFitted(path, ImageLoader::Jpeg, 0);
        shown.add(last.milliseconds);
        const Loaded direct = loadDirectly(path, ImageLoader::Jpeg, 0, last.box);
        loaded.add(direct.milliseconds);
        fit.add(direct.fitMilliseconds);
        quarter.add(djpeg.isEmpty()
                        ? -1
                        : timeProgram({djpeg, "-scale", "1/4", "-outfile", "/dev/null", path}));
        full.add(djpeg.isEmpty() ? -1 : timeProgram({djpeg, "-outfile", "/dev/null", path}));
    }

    std::printf("JPEG 6000 x 4000, quality 90, %.1f MB; box %d x %d, decoded at %d x %d; "
                "median of %d\n",
                megabytes(path), last.box.width(), last.box.height(), last.decoded.width(),
                last.decoded.height(), runs);
    printLine("lumetra shown and painted", shown);
    printLine("  loadImage on this thread", loaded);
    printLine("    of which the smooth fit (apart)", fit);
    printLine("djpeg -scale 1/4", quarter);
    printLine("djpeg full size", full);
    printRatio("ratio lumetra / djpeg 1/4", shown, quarter);
}

void benchJpeg2000(const QTemporaryDir& folder, int runs) {
    const QString compress = imagebench::findTool({"/usr/bin/opj_compress", "opj_compress"});
    const QString decompress = imagebench::findTool({"/usr/bin/opj_decompress", "opj_decompress"});
    if (compress.isEmpty() || decompress.isEmpty()) {
        std::printf("JPEG 2000: opj_compress or opj_decompress not available\n");
        return;
    }
    const QString source = folder.filePath("photo.ppm");
    const QString path = folder.filePath("photo.jp2");
    if (!imagebench::photoLike(4000, 3000, 2).save(source, "ppm") ||
        timeProgram({compress, "-i", source, "-o", path}) < 0) {
        std::printf("JPEG 2000: cannot make the test picture\n");
        return;
    }
    QFile::remove(source);
    // opj_decompress picks its output format by the name's extension; a link keeps the
    // writing of the output out of the figures.
    const QString sink = folder.filePath("sink.ppm");
    QFile::link("/dev/null", sink);

    const Shown first = showFitted(path, ImageLoader::LibraryImage, 11);
    if (first.milliseconds < 0) {
        std::printf("JPEG 2000: the panel did not show the test picture\n");
        return;
    }
    // The reduction the loader chose, for a like-for-like run of opj_decompress.
    const int reduce = int(std::lround(std::log2(4000.0 / first.decoded.width())));
    const QString ours = QString::number(reduce);
    Samples shown, loaded, fit, same, three, full;
    Shown last;
    for (int run = 0; run < runs; ++run) {
        last = showFitted(path, ImageLoader::LibraryImage, 11);
        shown.add(last.milliseconds);
        const Loaded direct = loadDirectly(path, ImageLoader::LibraryImage, 11, last.box);
        loaded.add(direct.milliseconds);
        fit.add(direct.fitMilliseconds);
        same.add(timeProgram({decompress, "-r", ours, "-i", path, "-o", sink}));
        if (reduce != 3)
            three.add(timeProgram({decompress, "-r", "3", "-i", path, "-o", sink}));
        full.add(timeProgram({decompress, "-i", path, "-o", sink}));
    }

    std::printf("JPEG 2000 4000 x 3000, opj_compress defaults, %.1f MB; box %d x %d, decoded at "
                "%d x %d (-r %d); median of %d\n",
                megabytes(path), last.box.width(), last.box.height(), last.decoded.width(),
                last.decoded.height(), reduce, runs);
    printLine("lumetra shown and painted", shown);
    printLine("  loadImage on this thread", loaded);
    printLine("    of which the smooth fit (apart)", fit);
    const QByteArray sameLabel = "opj_decompress -r " + ours.toLatin1() + " (as lumetra)";
    printLine(sameLabel.constData(), same);
    if (reduce != 3)
        printLine("opj_decompress -r 3", three);
    printLine("opj_decompress full size", full);
    const QByteArray sameRatio = "ratio lumetra / -r " + ours.toLatin1();
    printRatio(sameRatio.constData(), shown, same);
    if (reduce != 3)
        printRatio("ratio lumetra / -r 3", shown, three);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    benchJpeg(folder, runs);
    std::fflush(stdout);
    benchJpeg2000(folder, runs);
    return 0;
}
