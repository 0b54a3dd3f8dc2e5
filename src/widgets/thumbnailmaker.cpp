#include "widgets/thumbnailmaker.h"

#include "core/dispatch/classify.h"
#include "loaders/fitting.h"
#include "loaders/imageloaders.h"
#include "loaders/localpath.h"

#include <sys/stat.h>

namespace ThumbnailMaker {

QImage fitted(const QImage& image, int pixels) {
    const QSize size = fittedSize(image.size(), QSize(pixels, pixels));
    return size == image.size() ? image : smoothlyScaled(image, size);
}

Thumbnail make(const QString& path, const lumetra::FileTypeTable& table,
               const ThumbnailCache& cache, ThumbnailCache::Flavor flavor) {
    Thumbnail thumbnail;
    if (cache.holds(path))
        return thumbnail;
    const std::filesystem::path local = localPath(path);
    const lumetra::ViewerCall viewer =
        lumetra::classifyFile(local, lumetra::PreviewMode::Normal, table);
    if (viewer.operation != lumetra::ViewerOperation::ShowImage)
        return thumbnail;
    // A FIFO or device named like a picture would block or never end.
    struct stat info;
    if (::stat(local.c_str(), &info) != 0) {
        thumbnail.modified = 0; // gone for now: tried again when it is listed anew
        return thumbnail;
    }
    if (!S_ISREG(info.st_mode))
        return thumbnail;
    const qint64 mtime = info.st_mtim.tv_sec;
    thumbnail.modified = mtime * 1000 + info.st_mtim.tv_nsec / 1000000;

    const QByteArray uri = ThumbnailCache::uriOf(path);
    thumbnail.image = cache.find(uri, mtime, flavor);
    if (!thumbnail.image.isNull()) {
        thumbnail.outcome = Thumbnail::Found;
        return thumbnail;
    }
    thumbnail.outcome = Thumbnail::Failed;
    if (cache.hasFailure(uri, mtime))
        return thumbnail;

    const int pixels = ThumbnailCache::pixels(flavor);
    // The fit lets JPEG decode at 1/2, 1/4 or 1/8 scale and JPEG 2000 at a reduced level.
    const LoadedImage loaded =
        loadImage({path, viewer.loader, 0, viewer.format, QSize(pixels, pixels), false});
    if (!loaded.ok()) {
        cache.storeFailure(uri, mtime);
        return thumbnail;
    }
    thumbnail.image = fitted(loaded.fitted.isNull() ? loaded.image : loaded.fitted, pixels);
    thumbnail.outcome = Thumbnail::Made;
    cache.store(uri, mtime, qint64(info.st_size), loaded.fullSize, thumbnail.image, flavor);
    return thumbnail;
}

} // namespace ThumbnailMaker
