#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes a Sun raster image (.ras, .sun) into Rgba32 pixels: depths 1, 8 (grey, or indexed
// through an RGB colour map), 24 and 32, stored plain (types 0, 1 and 3) or byte-encoded
// (type 2). The spare byte of 32-bit pixels is taken as alpha unless it is 0 throughout, as
// in files that leave it unused. Data cut short gives the whole rows present, the rest opaque
// black. A bad header, no pixels, more than 1 GiB of pixels or far too little data for the
// size (see dataCanFill) is an error.
Result<RasterImage> decodeSunRaster(std::span<const std::uint8_t> bytes);

} // namespace lumetra
