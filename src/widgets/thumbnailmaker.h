#pragma once

#include "widgets/thumbnailcache.h"

#include <QImage>
#include <QString>

namespace lumetra {
class FileTypeTable;
}

// One file's thumbnail, on a worker thread: the cached one while it is current, otherwise
// decoded by the loader the image viewer would use for the file, at the smallest scale the
// format can decode to, and stored for the next time and for other programs.
namespace ThumbnailMaker {

struct Thumbnail {
    enum Outcome {
        NoPicture, // not a picture the viewer shows, or not a regular file
        Failed,    // a picture that cannot be decoded, now or in an earlier attempt
        Found,     // read from the cache
        Made,      // decoded (and stored, when the cache could be written)
    };
    Outcome outcome = NoPicture;
    QImage image;
    // The file's modification time as the shell list reads it, in milliseconds since the epoch;
    // -1 for a file that is no picture whatever its time.
    qint64 modified = -1;
};

// The picture scaled down to fit a square of that many pixels; a smaller one as it is.
QImage fitted(const QImage& image, int pixels);

Thumbnail make(const QString& path, const lumetra::FileTypeTable& table,
               const ThumbnailCache& cache, ThumbnailCache::Flavor flavor);

} // namespace ThumbnailMaker
