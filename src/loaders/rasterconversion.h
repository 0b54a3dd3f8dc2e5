#pragma once

#include "core/decoders/rasterimage.h"

#include <QImage>

// A core decoder's pixels as a QImage of the same size (null when the size is not valid).
QImage toQImage(const lumetra::RasterImage& raster);
