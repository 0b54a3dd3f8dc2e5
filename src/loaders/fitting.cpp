#include "loaders/fitting.h"

QSize fittedSize(QSize picture, QSize box) {
    if (box.isEmpty() || picture.isEmpty() ||
        (picture.width() <= box.width() && picture.height() <= box.height()))
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize jpegDecodeSize(QSize full, QSize needed) {
    // libjpeg rounds its scaled output up; asking for the rounded-down size keeps Qt's choice
    // of the same scale, and the one pixel is trimmed by the final resampling.
    for (const int denominator : {8, 4, 2}) {
        const QSize scaled(full.width() / denominator, full.height() / denominator);
        if (scaled.width() >= needed.width() && scaled.height() >= needed.height() &&
            !scaled.isEmpty())
            return scaled;
    }
    return full;
}

QImage smoothlyScaled(const QImage& picture, QSize size) {
    const QImage source =
        picture.depth() == 1 ? picture.convertToFormat(QImage::Format_ARGB32) : picture;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
