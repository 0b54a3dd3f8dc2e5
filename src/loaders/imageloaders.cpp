/*
 * Loads a picture with the decoder its request names and, when a fit size is given, adds a
 * smoothly shrunk copy that fits it. loadImage is the entry point: it lifts Qt's allocation limit
 * once, dispatches through load, and turns an out-of-memory exception into an error message. The
 * Photoshop decoder and the multi-page library path are wrapped here to fill in the fields the
 * other readers set themselves.
 */
#include "loaders/imageloaders.h"

#include "core/io/atomicfile.h"
#include "core/psd/mypsd.h"
#include "loaders/bitmapreader.h"
#include "loaders/fitting.h"
#include "loaders/libraryimage.h"
#include "loaders/localpath.h"
#include "loaders/metafileloader.h"
#include "loaders/qtpicturereader.h"
#include "loaders/rasterconversion.h"

#include <QFile>
#include <QImageReader>

using lumetra::ImageLoader;

namespace {

LoadedImage loadPsd(const QString& path) {
    MyPSD::CPSD decoder;
    LoadedImage loaded;
    // Any nonzero result from Load counts as failure, and the code is shown in the message.
    if (const int result = decoder.Load(localPath(path)); result != 0) {
        loaded.error = QString("The Photoshop decoder failed (%1).").arg(result);
        return loaded;
    }
    if (const auto bitmap = decoder.DetachBitmap()) {
        loaded.image = toQImage(std::move(*bitmap));
        loaded.fullSize = loaded.image.size();
    }
    if (!loaded.ok())
        loaded.error = "The Photoshop file holds no picture.";
    return loaded;
}

// TIFF, the one multi-page format, counts its pages while loading; the others have one.
LoadedImage loadMultiPage(const ImageRequest& request) {
    LoadedImage loaded = LibraryImage::load(request);
    // Only TIFF keeps the page count the library reported.
    if (request.format != LibraryImage::Tiff)
        loaded.pageCount = 1;
    return loaded;
}

LoadedImage load(const ImageRequest& request) {
    switch (request.loader) {
    case ImageLoader::ViaPicture:
        return QtPictureReader::read(request.path, {});
    case ImageLoader::Jpeg: {
        LoadedImage loaded = QtPictureReader::readJpeg(request.path, request.fitSize);
        loaded.depthText = "24bit";
        return loaded;
    }
    case ImageLoader::Bitmap:
        return BitmapReader::read(request.path);
    case ImageLoader::Icon:
        return QtPictureReader::readIcon(request.path);
    case ImageLoader::Metafile:
        return MetafileLoader::load(request.path);
    case ImageLoader::MultiPage:
        return loadMultiPage(request);
    case ImageLoader::LibraryImage:
        return LibraryImage::load(request);
    case ImageLoader::Psd:
        return loadPsd(request.path);
    }
    // A loader value outside the listed cases yields an empty result, which is not ok.
    return {};
}

// Qt refuses pictures above 128 MB by default; our own decoders allow 1 GiB.
void allowLargePictures() {
    // The static is initialised once per process, so the limit is set before the first load and
    // never again. The limit is in megabytes, so 1024 means 1 GiB.
    static const bool once = [] {
        QImageReader::setAllocationLimit(1024);
        return true;
    }();
    (void)once;
}

} // namespace

LoadedImage loadImage(const ImageRequest& request) {
    allowLargePictures();
    LoadedImage loaded;
    try {
        loaded = load(request);
    } catch (const std::bad_alloc&) {
        // Resetting drops any fields a partly finished loader had set before the error is
        // recorded.
        loaded = {};
        loaded.error = "Not enough memory for the picture.";
    }
    if (loaded.ok() && request.fitSize.isValid()) {
        // The fit is worked out from the full size, because a JPEG may already be decoded smaller.
        // For example, a 4000 x 3000 picture in an 800 x 600 box fits at 800 x 600, while its
        // quarter-size decode of 1000 x 750 is still larger, so it is scaled down.
        const QSize fitted = fittedSize(loaded.fullSize, request.fitSize);
        if (fitted.width() < loaded.image.width() || fitted.height() < loaded.image.height())
            loaded.fitted = smoothlyScaled(loaded.image, fitted);
    }
    return loaded;
}
