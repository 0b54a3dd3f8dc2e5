#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"
#include "loaders/loadedimage.h"

#include <QImage>

// A core decoder's pixels as a QImage of the same size and resolution (null when the size is
// not valid). The picture takes over the raster's buffer, converted in place, so a large
// picture is never held twice.
QImage toQImage(lumetra::RasterImage&& raster);

// A core decoder's result as the viewer takes it: the picture, or the decoder's message.
// `fullSize`, when valid, is the size of a picture decoded at a reduced scale.
LoadedImage loadedFromRaster(lumetra::Result<lumetra::RasterImage>&& decoded, QSize fullSize = {});
