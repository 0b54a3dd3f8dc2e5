#include "loaders/libraryimage.h"

#include "core/decoders/jasperfamily.h"
#include "core/decoders/jpeg2000.h"
#include "core/decoders/pcx.h"
#include "core/decoders/pgx.h"
#include "core/decoders/plainpbm.h"
#include "core/decoders/sunraster.h"
#include "core/decoders/targa.h"
#include "core/decoders/tiffimage.h"
#include "core/io/atomicfile.h"
#include "loaders/bitmapreader.h"
#include "loaders/fitting.h"
#include "loaders/localpath.h"
#include "loaders/qtpicturereader.h"
#include "loaders/rasterconversion.h"

#include <QFileInfo>
#include <cerrno>
#include <span>

namespace LibraryImage {
namespace {

using Bytes = std::span<const std::uint8_t>;

Bytes asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each level halves the size; a preview takes the level a quarter the size of the one that
// covers the fit.
LoadedImage loadJpeg2000(Bytes bytes, const ImageRequest& request) {
    constexpr int previewLevels = 2;
    const auto info = lumetra::probeJpeg2000(bytes);
    if (!info)
        return loadedFromRaster(info.error());
    const QSize full(info->width, info->height);
    int reduce = 0;
    if (request.fitSize.isValid()) {
        const QSize needed = fittedSize(full, request.fitSize);
        reduce = lumetra::jpeg2000ReduceFor(*info, needed.width(), needed.height());
        if (request.preview)
            reduce = qMin(reduce + previewLevels, qMax(info->resolutionLevels - 1, 0));
    }
    return loadedFromRaster(lumetra::decodeJpeg2000(bytes, reduce), full);
}

// The JPEG 2000 family reads whatever of its formats the content shows.
LoadedImage loadJasperFamily(const ImageRequest& request, Bytes bytes) {
    const QString& path = request.path;
    switch (lumetra::sniffJasperContent(bytes)) {
    case lumetra::JasperContent::Jpeg2000:
        return loadJpeg2000(bytes, request);
    case lumetra::JasperContent::Pgx:
        return loadedFromRaster(lumetra::decodePgx(bytes));
    case lumetra::JasperContent::SunRaster:
        return loadedFromRaster(lumetra::decodeSunRaster(bytes));
    case lumetra::JasperContent::Pnm:
        // Qt's reader wants white space between the pixels of a plain PBM, which may have none.
        if (lumetra::looksLikePlainPbm(bytes))
            return loadedFromRaster(lumetra::decodePlainPbm(bytes));
        return QtPictureReader::read(path, "ppm");
    case lumetra::JasperContent::Bmp:
        return BitmapReader::read(path, bytes);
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
        return loadedFromRaster(bytes.error());
    const Bytes view = asBytes(*bytes);
    switch (request.format) {
    case Targa:
        return loadedFromRaster(lumetra::decodeTarga(view));
    case Pcx:
        return loadedFromRaster(lumetra::decodePcx(view));
    default:
        return loadJasperFamily(request, view);
    }
}

// Our libtiff decoder reads every depth and compression libtiff knows; Qt's plugin is asked
// only for what libtiff's own reading cannot show, floating-point samples among them.
LoadedImage loadTiff(const ImageRequest& request) {
    lumetra::TiffImage decoded = lumetra::decodeTiffFile(localPath(request.path), request.page);
    LoadedImage loaded = !decoded.page && decoded.page.error().code == ENOTSUP
                             ? QtPictureReader::read(request.path, "tiff", request.page)
                             : loadedFromRaster(std::move(decoded.page));
    loaded.pageCount = decoded.pageCount;
    return loaded;
}

} // namespace

LoadedImage load(const ImageRequest& request) {
    switch (request.format) {
    case Png:
        return QtPictureReader::read(request.path, "png");
    case Tiff:
        return loadTiff(request);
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

} // namespace LibraryImage
