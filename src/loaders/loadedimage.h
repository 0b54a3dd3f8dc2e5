#pragma once

#include "core/decoders/bitmapdepth.h"

#include <QImage>
#include <QString>
#include <optional>

// A decoded picture and what the viewer reports about it.
struct LoadedImage {
    // Null when the file could not be decoded. Smaller than fullSize when decoded for a
    // fitted view at a reduced scale.
    QImage image;
    QSize fullSize;
    // Already scaled down to the requested fit, so that the first paint costs nothing. Null
    // when the picture fits as it is.
    QImage fitted;
    // Frames of a multi-page file, also when the page asked for could not be read.
    int pageCount = 0;
    // Set only by the Windows bitmap loader.
    std::optional<lumetra::BitmapDepth> bitmapDepth;
    QString depthText;
    // An animated GIF; the viewer plays it from the file.
    bool animated = false;
    // The kind of file cannot be shown by this version at all (not a damaged file).
    bool unsupported = false;
    QString error;

    bool ok() const { return !image.isNull(); }
    bool isReduced() const { return ok() && image.size() != fullSize; }
};
