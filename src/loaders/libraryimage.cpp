#include "loaders/libraryimage.h"

#include "core/decoders/jasperfamily.h"
#include "core/decoders/jpeg2000.h"
#include "core/decoders/pcx.h"
#include "core/decoders/pgx.h"
#include "core/decoders/sunraster.h"
#include "core/decoders/targa.h"
#include "core/io/atomicfile.h"
#include "loaders/fitting.h"
#include "loaders/localpath.h"
#include "loaders/qtpicturereader.h"
#include "loaders/rasterconversion.h"

#include <QFileInfo>
#include <span>

namespace LibraryImage {
namespace {

using Bytes = std::span<const std::uint8_t>;

Bytes asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

LoadedImage fromRaster(const lumetra::Result<lumetra::RasterImage>& decoded, QSize fullSize = {}) {
    LoadedImage loaded;
    if (!decoded) {
        loaded.error = QString::fromStdString(decoded.error().message);
        return loaded;
    }
    loaded.image = toQImage(*decoded);
    loaded.fullSize = fullSize.isValid() ? fullSize : loaded.image.size();
    if (!loaded.ok())
        loaded.error = "Not enough memory for the picture.";
    return loaded;
}

// Each level halves the size; a preview takes the level a quarter the size of the one that
// covers the fit.
LoadedImage loadJpeg2000(Bytes bytes, const ImageRequest& request) {
    constexpr int previewLevels = 2;
    const auto info = lumetra::probeJpeg2000(bytes);
    if (!info)
        return fromRaster(info.error());
    const QSize full(info->width, info->height);
    int reduce = 0;
    if (request.fitSize.isValid()) {
        const QSize needed = fittedSize(full, request.fitSize);
        reduce = lumetra::jpeg2000ReduceFor(*info, needed.width(), needed.height());
        if (request.preview)
            reduce = qMin(reduce + previewLevels, qMax(info->resolutionLevels - 1, 0));
    }
    return fromRaster(lumetra::decodeJpeg2000(bytes, reduce), full);
}

// The JPEG 2000 family reads whatever of its formats the content shows.
LoadedImage loadJasperFamily(const ImageRequest& request, Bytes bytes) {
    const QString& path = request.path;
    switch (lumetra::sniffJasperContent(bytes)) {
    case lumetra::JasperContent::Jpeg2000:
        return loadJpeg2000(bytes, request);
    case lumetra::JasperContent::Pgx:
        return fromRaster(lumetra::decodePgx(bytes));
    case lumetra::JasperContent::SunRaster:
        return fromRaster(lumetra::decodeSunRaster(bytes));
    case lumetra::JasperContent::Pnm:
        return QtPictureReader::read(path, "ppm");
    case lumetra::JasperContent::Bmp:
        return QtPictureReader::read(path, "bmp");
    case lumetra::JasperContent::Jpeg:
        return QtPictureReader::readJpeg(path, request.fitSize);
    case lumetra::JasperContent::Unknown:
        break;
    }
    LoadedImage loaded;
    loaded.error = "The file holds no picture of the JPEG 2000 family.";
    return loaded;
}

// Our own decoders work on the whole file in memory.
LoadedImage loadInMemory(const ImageRequest& request) {
    const QString& path = request.path;
    // Our decoders refuse pictures above 1 GiB of pixels; no file they accept is much larger.
    constexpr qint64 largestFile = qint64{3} << 29;
    if (QFileInfo(path).size() > largestFile) {
        LoadedImage loaded;
        loaded.error = "The picture is too large to be shown.";
        return loaded;
    }
    const auto bytes = lumetra::readWholeFile(localPath(path));
    if (!bytes)
        return fromRaster(bytes.error());
    const Bytes view = asBytes(*bytes);
    switch (request.format) {
    case Targa:
        return fromRaster(lumetra::decodeTarga(view));
    case Pcx:
        return fromRaster(lumetra::decodePcx(view));
    default:
        return loadJasperFamily(request, view);
    }
}

} // namespace

LoadedImage load(const ImageRequest& request) {
    switch (request.format) {
    case Png:
        return QtPictureReader::read(request.path, "png");
    case Tiff:
        return QtPictureReader::read(request.path, "tiff", request.page);
    case Wbmp:
        return QtPictureReader::read(request.path, "wbmp");
    case Targa:
    case Pcx:
        return loadInMemory(request);
    default:
        if (request.format >= FirstJasper && request.format <= LastJasper)
            return loadInMemory(request);
        LoadedImage loaded;
        loaded.error = QString("Unknown picture format %1.").arg(request.format);
        return loaded;
    }
}

int pageCount(const QString& path, int format) {
    return format == Tiff ? QtPictureReader::frameCount(path, "tiff") : 1;
}

} // namespace LibraryImage
