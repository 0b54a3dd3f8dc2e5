#include "loaders/imageloaders.h"

#include "core/io/atomicfile.h"
#include "core/psd/mypsd.h"
#include "loaders/fitting.h"
#include "loaders/libraryimage.h"
#include "loaders/localpath.h"
#include "loaders/qtpicturereader.h"
#include "loaders/rasterconversion.h"

#include <QFile>
#include <QImageReader>

using lumetra::ImageLoader;

namespace {

LoadedImage loadBitmap(const QString& path) {
    LoadedImage loaded = QtPictureReader::read(path, "bmp");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The headers end well within the first 256 bytes.
        const QByteArray header = file.read(256);
        const auto depth =
            lumetra::bitmapDepthOf({reinterpret_cast<const std::uint8_t*>(header.constData()),
                                    static_cast<std::size_t>(header.size())});
        loaded.bitmapDepth = depth;
        loaded.depthText = QString::fromLatin1(lumetra::bitmapDepthText(depth));
    }
    return loaded;
}

LoadedImage loadPsd(const QString& path) {
    MyPSD::CPSD decoder;
    LoadedImage loaded;
    if (const int result = decoder.Load(localPath(path)); result != 0) {
        loaded.error = QString("The Photoshop decoder failed (%1).").arg(result);
        return loaded;
    }
    if (const auto bitmap = decoder.DetachBitmap()) {
        loaded.image = toQImage(*bitmap);
        loaded.fullSize = loaded.image.size();
    }
    if (!loaded.ok())
        loaded.error = "The Photoshop file holds no picture.";
    return loaded;
}

LoadedImage loadMultiPage(const ImageRequest& request) {
    const int pages = LibraryImage::pageCount(request.path, request.format);
    LoadedImage loaded = LibraryImage::load(request);
    loaded.pageCount = pages;
    return loaded;
}

LoadedImage unsupportedMetafile() {
    LoadedImage loaded;
    loaded.unsupported = true;
    loaded.error = "ErrorCode=8:Failed to open this file. Windows metafiles are not supported yet.";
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
        return loadBitmap(request.path);
    case ImageLoader::Icon:
        return QtPictureReader::readIcon(request.path);
    case ImageLoader::Metafile:
        return unsupportedMetafile();
    case ImageLoader::MultiPage:
        return loadMultiPage(request);
    case ImageLoader::LibraryImage:
        return LibraryImage::load(request);
    case ImageLoader::Psd:
        return loadPsd(request.path);
    }
    return {};
}

// Qt refuses pictures above 128 MB by default; our own decoders allow 1 GiB.
void allowLargePictures() {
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
        loaded = {};
        loaded.error = "Not enough memory for the picture.";
    }
    if (loaded.ok() && request.fitSize.isValid()) {
        const QSize fitted = fittedSize(loaded.fullSize, request.fitSize);
        if (fitted.width() < loaded.image.width() || fitted.height() < loaded.image.height())
            loaded.fitted =
                loaded.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return loaded;
}
