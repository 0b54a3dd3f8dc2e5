/*
 * Wraps QImageReader for plain, JPEG and icon reads. Each returns a LoadedImage holding either the
 * picture or the reader's error. PictureFile decides whether the reader opens the path itself or
 * reads from a QFile opened here, and it owns both. read handles pages and marks animations, and
 * readJpeg asks the reader for a smaller decoding size. readIcon scans every image for the
 * largest, then reads it with a fresh reader.
 */
#include "loaders/qtpicturereader.h"

#include "loaders/fitting.h"
#include "loaders/localpath.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace QtPictureReader {
namespace {

// A reader of the file. A name that is not UTF-8 is opened by its bytes, since Qt would look
// for another file; other names are left to Qt, which also guesses formats from the suffix.
class PictureFile {
public:
    PictureFile(const QString& path, const QByteArray& format) {
        // When openLocalFile fails, the name still goes to Qt, whose reader then produces the
        // error.
        if (readablePath(path) != path && openLocalFile(path, m_file))
            m_reader.setDevice(&m_file);
        else
            m_reader.setFileName(path);
        m_reader.setFormat(format);
    }

    QImageReader& reader() { return m_reader; }

private:
    // Declared before m_reader, so it is constructed first and destroyed after the reader that
    // reads from it.
    QFile m_file;
    QImageReader m_reader;
};

LoadedImage failure(const QImageReader& reader) {
    LoadedImage loaded;
    loaded.error = reader.errorString();
    return loaded;
}

LoadedImage readCurrent(QImageReader& reader, QSize fullSize) {
    QImage image = reader.read();
    if (image.isNull())
        return failure(reader);
    LoadedImage loaded;
    // An invalid fullSize, as readIcon passes, means the picture read is taken as the full size.
    loaded.fullSize = fullSize.isValid() ? fullSize : image.size();
    loaded.image = std::move(image);
    return loaded;
}

} // namespace

LoadedImage read(const QString& path, const QByteArray& format, int page) {
    PictureFile file(path, format);
    QImageReader& reader = file.reader();
    // Qt's TIFF reader "jumps" past the last page to the last page.
    if (page > 0 && (page >= reader.imageCount() || !reader.jumpToImage(page))) {
        LoadedImage loaded;
        loaded.error = QString("The file has no page %1.").arg(page + 1);
        return loaded;
    }
    // Only page 0 can be marked animated, and only when the plugin supports animation and reports
    // any count but one, zero included.
    const bool animated = page == 0 && reader.supportsAnimation() && reader.imageCount() != 1;
    LoadedImage loaded = readCurrent(reader, reader.size());
    loaded.animated = loaded.ok() && animated;
    return loaded;
}

LoadedImage readJpeg(const QString& path, QSize fitSize) {
    PictureFile file(path, "jpeg");
    QImageReader& reader = file.reader();
    const QSize full = reader.size();
    if (full.isValid() && fitSize.isValid()) {
        // jpegDecodeSize picks the decoding size from the full size and the fitted size. When the
        // result equals the full size, no scaling is requested.
        const QSize decodeSize = jpegDecodeSize(full, fittedSize(full, fitSize));
        if (decodeSize != full)
            reader.setScaledSize(decodeSize);
    }
    // full is passed along, so a scaled decode still reports the original size.
    return readCurrent(reader, full);
}

LoadedImage readIcon(const QString& path) {
    const QByteArray format = QFileInfo(path).suffix().compare("cur", Qt::CaseInsensitive) == 0
                                  ? QByteArray("cur")
                                  : QByteArray("ico");
    PictureFile file(path, format);
    QImageReader& reader = file.reader();
    // largestArea starts at -1, so index 0 is taken first even when its size reads as empty. A tie
    // keeps the earlier index.
    int largest = 0;
    qint64 largestArea = -1;
    for (int index = 0; index < reader.imageCount(); ++index) {
        // A failed jump ends the scan, keeping the largest image found so far.
        if (!reader.jumpToImage(index))
            break;
        const QSize size = reader.size();
        if (qint64(size.width()) * size.height() > largestArea) {
            largestArea = qint64(size.width()) * size.height();
            largest = index;
        }
    }
    // A second reader starts again from the beginning of the file, rather than where the scan left
    // the first one.
    PictureFile chosenFile(path, format);
    QImageReader& chosen = chosenFile.reader();
    // Index 0 needs no jump, because a fresh reader starts there.
    if (largest > 0 && !chosen.jumpToImage(largest))
        return failure(chosen);
    return readCurrent(chosen, {});
}

} // namespace QtPictureReader
