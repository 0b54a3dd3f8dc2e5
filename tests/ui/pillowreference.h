#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstring>
#include <optional>

// Pillow (Debian's python3-pil) as the independent decoder our pictures are compared with: unlike
// ImageMagick it neither applies a PNG's gamma nor turns Targa files over.
namespace PillowReference {

inline const char* python() {
    return "/usr/bin/python3";
}

inline QByteArray run(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.start(python(), QStringList{"-c", script} + arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

inline bool available() {
    return QProcess::execute(python(), {"-c", "import PIL.Image"}) == 0;
}

// Pillow's reading of the file (the first frame, the largest icon) as RGBA; null when Pillow
// cannot read it.
inline QImage pixels(const QString& path) {
    const QByteArray out = run("import sys\n"
                               "from PIL import Image\n"
                               "im = Image.open(sys.argv[1]).convert('RGBA')\n"
                               "sys.stdout.buffer.write(b'%d %d\\n' % im.size + im.tobytes())\n",
                               {path});
    const int lineEnd = out.indexOf('\n');
    if (lineEnd < 0)
        return {};
    const QList<QByteArray> size = out.left(lineEnd).split(' ');
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    const QByteArray bytes = out.mid(lineEnd + 1);
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), bytes.constData() + qsizetype(y) * width * 4, width * 4);
    return image;
}

// The size each file's header states as Pillow reads it, without decoding the pixels; nullopt
// for a file Pillow cannot open.
inline QList<std::optional<QSize>> statedSizes(const QStringList& paths) {
    const QByteArray out = run("import sys\n"
                               "from PIL import Image\n"
                               "for path in sys.argv[1:]:\n"
                               "    try:\n"
                               "        print('%d %d' % Image.open(path).size)\n"
                               "    except Exception:\n"
                               "        print('-')\n",
                               paths);
    QList<std::optional<QSize>> sizes;
    for (const QByteArray& line : out.split('\n')) {
        if (sizes.size() == paths.size())
            break;
        const QList<QByteArray> parts = line.split(' ');
        sizes.append(parts.size() == 2 ? std::optional(QSize(parts[0].toInt(), parts[1].toInt()))
                                       : std::nullopt);
    }
    return sizes;
}

// The largest difference of any channel of any pixel, both pictures taken unpremultiplied; -1
// when the sizes differ. Fully transparent pixels compare by alpha only.
inline int largestDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return -1;
    const QImage a = actual.convertToFormat(QImage::Format_RGBA8888);
    const QImage e = expected.convertToFormat(QImage::Format_RGBA8888);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = e.constScanLine(y);
        for (int x = 0; x < a.width() * 4; x += 4) {
            const int first = p[x + 3] == 0 && q[x + 3] == 0 ? 3 : 0;
            for (int c = first; c < 4; ++c)
                largest = qMax(largest, qAbs(p[x + c] - q[x + c]));
        }
    }
    return largest;
}

} // namespace PillowReference
