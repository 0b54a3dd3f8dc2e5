#pragma once

#include "core/decoders/rasterimage.h"
#include "core/decoders/tiffhandle.h"
#include "core/result.h"

#include <tiffio.h>

namespace lumetra {

// Decodes the current page of `tif` into Rgba32 through libtiff's RGBA interface, which reads
// what the sample reader leaves: YCbCr (also inside JPEG and old-style JPEG), CMYK, CIE L*a*b*,
// LogLuv and signed samples. Rows come in the order they are stored, as the sample reader gives
// them; premultiplied alpha is undone. A kind of page libtiff cannot show is an error with code
// ENOTSUP; one that fails everywhere is an error with code EINVAL. The caller has checked that
// the page's size is within its limit.
Result<RasterImage> readTiffRgba(TIFF* tif, const TiffMessages& messages);

} // namespace lumetra
