#pragma once

#include <QImage>
#include <QSize>

// Best fit as the viewer draws it: a picture larger than the box shrinks to fit it, keeping its
// proportions; a smaller one keeps its size. An empty box leaves the picture as it is.
QSize fittedSize(QSize picture, QSize box);

// The size to ask JPEG's scaled decoding for: the smallest of 1/2, 1/4 and 1/8 of the full size
// that still covers `needed`, or the full size.
QSize jpegDecodeSize(QSize full, QSize needed);

// The picture shrunk or stretched to `size` with a smooth filter. Qt's filter turns a 1-bit
// picture into black and white whatever its two colours, so those are widened first.
QImage smoothlyScaled(const QImage& picture, QSize size);
