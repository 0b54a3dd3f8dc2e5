/*
 * Loads a Windows bitmap file. It checks the file's size, reads the file whole and decodes it with
 * decodeBmp, handing it to Qt's reader only when that decoder reports ENOTSUP, then records the
 * bit depth the headers state.
 */
#include "loaders/bitmapreader.h"

#include "core/decoders/bmp.h"
#include "core/io/atomicfile.h"
#include "loaders/localpath.h"
#include "loaders/qtpicturereader.h"
#include "loaders/rasterconversion.h"

#include <QFileInfo>
#include <cerrno>

namespace BitmapReader {

LoadedImage read(const QString& path, std::span<const std::uint8_t> bytes) {
    auto decoded = lumetra::decodeBmp(bytes);
    if (!decoded && decoded.error().code == ENOTSUP)
        return QtPictureReader::read(path, "bmp");
    return loadedFromRaster(std::move(decoded));
}

LoadedImage read(const QString& path) {
    // 1 GiB of 32-bit pixels, with room for headers; nothing larger is decoded.
    constexpr qint64 largestFile = qint64{3} << 29;
    LoadedImage loaded;
    if (QFileInfo(path).size() > largestFile) {
        loaded.error = "The picture is too large to be shown.";
        return loaded;
    }
    const auto file = lumetra::readWholeFile(localPath(path));
    if (!file) {
        loaded.error = QString::fromStdString(file.error().message);
        return loaded;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file->data()),
                                              file->size());
    loaded = read(path, bytes);
    // The depth comes from the headers even when Qt's reader decoded the pixels.
    const auto depth = lumetra::bitmapDepthOf(bytes);
    loaded.bitmapDepth = depth;
    loaded.depthText = QString::fromLatin1(lumetra::bitmapDepthText(depth));
    return loaded;
}

} // namespace BitmapReader
