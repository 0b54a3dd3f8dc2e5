// Full-size decoding of photo-like RGB pictures through loadImage against ImageMagick:
//   build/release/bin/imagedecode_bench [RUNS [WIDTH HEIGHT]]
// Pictures of WIDTH × HEIGHT (default 4000 × 3000): PNG (format 4) and TIFF (format 6, the
// multi-page loader) uncompressed, LZW and, with tiffcp, LZW with the horizontal predictor.
// `convert FILE null:` decodes into ImageMagick's pixel cache and writes nothing, so no output
// conversion is counted; `stream` hands the pixels over row by row without a pixel cache. Both
// pay their process start-up, which is timed alone on a 1 × 1 picture and printed so that it
// can be subtracted. Medians of RUNS runs (default 7).
#include "imagebench.h"
#include "loaders/imageloaders.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstdio>

using imagebench::millisecondsSince;
using imagebench::Samples;
using imagebench::timeProgram;
using lumetra::ImageLoader;
using Clock = std::chrono::steady_clock;

namespace {

struct Tools {
    QString convert;
    QString stream;
    double convertStart = -1;
    double streamStart = -1;
};

struct Case {
    const char* label;
    QString path;
    ImageLoader loader;
    int format;
    QByteArray qtFormat;
};

const char* formatName(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
        return "RGB32";
    case QImage::Format_ARGB32:
        return "ARGB32";
    case QImage::Format_ARGB32_Premultiplied:
        return "ARGB32_Premultiplied";
    case QImage::Format_RGB888:
        return "RGB888";
    case QImage::Format_RGBX8888:
        return "RGBX8888";
    case QImage::Format_RGBA8888:
        return "RGBA8888";
    case QImage::Format_RGBA8888_Premultiplied:
        return "RGBA8888_Premultiplied";
    default:
        return "other";
    }
}

bool write(const QImage& image, const QString& path, const QByteArray& format, int compression) {
    QImageWriter writer(path, format);
    if (compression >= 0)
        writer.setCompression(compression);
    return writer.write(image);
}

double subtracted(double total, double start) {
    return total > 0 && start > 0 ? total - start : -1;
}

void printRatios(const char* label, double ours, double theirs, double start) {
    if (ours <= 0 || theirs <= 0)
        return;
    std::printf("    %-34s %6.2f raw", label, ours / theirs);
    if (const double net = subtracted(theirs, start); net > 0)
        std::printf(", %6.2f without start-up", ours / net);
    std::printf("\n");
}

void bench(const Case& item, const Tools& tools, int runs) {
    const ImageRequest request{item.path, item.loader, 0, item.format, {}};
    const LoadedImage warm = loadImage(request); // loads the image plugin
    if (!warm.ok()) {
        std::printf("%s: loadImage failed: %s\n", item.label, qPrintable(warm.error));
        return;
    }
    Samples ours, qtRead, convert, stream;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const LoadedImage loaded = loadImage(request);
        ours.add(loaded.ok() ? millisecondsSince(start) : -1);

        // Qt's reader alone, to tell its cost from what the loader adds around it.
        start = Clock::now();
        const QImage read = QImageReader(item.path, item.qtFormat).read();
        qtRead.add(read.isNull() ? -1 : millisecondsSince(start));

        convert.add(tools.convert.isEmpty() ? -1
                                            : timeProgram({tools.convert, item.path, "null:"}));
        stream.add(tools.stream.isEmpty()
                       ? -1
                       : timeProgram({tools.stream, "-map", "rgb", "-storage-type", "char",
                                      item.path, "/dev/null"}));
    }
    const double megapixels = double(warm.fullSize.width()) * warm.fullSize.height() / 1e6;
    std::printf("%s, %.1f MB, decoded as %s\n", item.label,
                double(QFileInfo(item.path).size()) / 1e6, formatName(warm.image.format()));
    const auto line = [megapixels](const char* label, double ms) {
        if (ms < 0)
            std::printf("  %-36s failed or not available\n", label);
        else
            std::printf("  %-36s %8.1f ms  %6.1f Mpixel/s\n", label, ms, megapixels / ms * 1e3);
    };
    line("lumetra loadImage", ours.median());
    line("  Qt's QImageReader alone", qtRead.median());
    line("convert FILE null:", convert.median());
    line("stream -map rgb -storage-type char", stream.median());
    printRatios("lumetra / convert", ours.median(), convert.median(), tools.convertStart);
    printRatios("lumetra / stream", ours.median(), stream.median(), tools.streamStart);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    const int width = argc > 3 ? QByteArray(argv[2]).toInt() : 4000;
    const int height = argc > 3 ? QByteArray(argv[3]).toInt() : 3000;
    QTemporaryDir folder;
    if (!folder.isValid() || width <= 0 || height <= 0) {
        std::printf("usage: imagedecode_bench [RUNS [WIDTH HEIGHT]]\n");
        return 1;
    }

    // The real programs rather than a wrapper that may come first in PATH.
    Tools tools;
    tools.convert = imagebench::findTool({"/usr/bin/convert", "convert"});
    tools.stream = imagebench::findTool({"/usr/bin/stream", "stream"});
    const QString tiny = folder.filePath("tiny.png");
    QImage(1, 1, QImage::Format_RGB32).save(tiny);
    Samples convertStart, streamStart;
    for (int run = 0; run < runs; ++run) {
        if (!tools.convert.isEmpty())
            convertStart.add(timeProgram({tools.convert, "-size", "1x1", "xc:black", "null:"}));
        if (!tools.stream.isEmpty())
            streamStart.add(timeProgram(
                {tools.stream, "-map", "rgb", "-storage-type", "char", tiny, "/dev/null"}));
    }
    tools.convertStart = convertStart.median();
    tools.streamStart = streamStart.median();

    const QImage photo =
        imagebench::photoLike(width, height, 3)
            .convertToFormat(QImage::Format_RGB888); // three samples a pixel in every file
    QList<Case> cases = {
        {"PNG RGB 8-bit", folder.filePath("photo.png"), ImageLoader::LibraryImage, 4, "png"},
        {"TIFF RGB 8-bit uncompressed", folder.filePath("photo.tif"), ImageLoader::MultiPage, 6,
         "tiff"},
        {"TIFF RGB 8-bit LZW", folder.filePath("photo-lzw.tif"), ImageLoader::MultiPage, 6, "tiff"},
    };
    // Qt's TIFF writer takes 0 for none and 1 for LZW.
    if (!write(photo, cases[0].path, "png", -1) || !write(photo, cases[1].path, "tiff", 0) ||
        !write(photo, cases[2].path, "tiff", 1)) {
        std::printf("cannot write the test pictures\n");
        return 1;
    }
    // Most writers of photos add the horizontal predictor to LZW; Qt's writer cannot.
    const QString predicted = folder.filePath("photo-lzw2.tif");
    if (const QString tiffcp = imagebench::findTool({"/usr/bin/tiffcp", "tiffcp"});
        !tiffcp.isEmpty() && timeProgram({tiffcp, "-c", "lzw:2", cases[1].path, predicted}) >= 0)
        cases.append(
            {"TIFF RGB 8-bit LZW + predictor", predicted, ImageLoader::MultiPage, 6, "tiff"});

    std::printf("%d x %d, median of %d runs\n", width, height, runs);
    if (tools.convertStart > 0)
        std::printf("convert start-up (-size 1x1 xc:black null:) %.1f ms\n", tools.convertStart);
    if (tools.streamStart > 0)
        std::printf("stream start-up (1 x 1 PNG)                 %.1f ms\n", tools.streamStart);
    for (const Case& item : cases) {
        bench(item, tools, runs);
        std::fflush(stdout);
    }
    return 0;
}
