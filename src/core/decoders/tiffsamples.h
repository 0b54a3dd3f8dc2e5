#pragma once

#include "core/decoders/rasterimage.h"
#include "core/decoders/tiffhandle.h"
#include "core/decoders/tifflayout.h"
#include "core/result.h"

#include <tiffio.h>

namespace lumetra {

// Whether readTiffSamples reads pages of this layout: unsigned grey, palette and RGB samples of
// 1 to 16 bits, with or without alpha, in strips or tiles, interleaved or in planes, under any
// compression libtiff decodes to those samples (so not old-style JPEG, and JPEG only when not
// YCbCr).
bool readsTiffSamples(const TiffLayout& layout);

// Decodes the current page of `tif` into Rgba32 from its samples, each scaled to 8 bits as
// v * 255 / (2^bits - 1) rounded down, as ImageMagick does (also for 12 bits, where v >> 4
// would differ); premultiplied alpha is undone.
// A strip or tile that cannot be decoded stays opaque black; a page of which none can be is an
// error worded with libtiff's latest complaint, as is a strip or tile larger than
// `maxBlockBytes`. The caller has checked that the page's size is within its limit.
Result<RasterImage> readTiffSamples(TIFF* tif, const TiffLayout& layout,
                                    std::uint64_t maxBlockBytes, const TiffMessages& messages);

// Turns Rgba32 colours premultiplied by their alpha back into straight ones, rounding.
void undoPremultipliedAlpha(RasterImage& image);

} // namespace lumetra
