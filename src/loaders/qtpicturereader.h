#pragma once

#include "loaders/loadedimage.h"

#include <QByteArray>
#include <QString>

// Pictures decoded by Qt's image plugins.
namespace QtPictureReader {

// Reads the file; `format` names the plugin ("png", "tiff", ...) or is empty to let the
// extension and the content decide. `page` selects a frame of a multi-frame file.
LoadedImage read(const QString& path, const QByteArray& format, int page = 0);

// A JPEG decoded just large enough to fit `fitSize` (device pixels) through libjpeg's scaled
// decoding; full size when `fitSize` is empty or the picture fits already.
LoadedImage readJpeg(const QString& path, QSize fitSize);

// The largest picture of an icon or cursor file.
LoadedImage readIcon(const QString& path);

} // namespace QtPictureReader
