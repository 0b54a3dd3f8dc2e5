#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes a ZSoft PCX file (versions 0 to 5, run-length or raw) into Rgba32: 1 bit in 1 to 4
// planes, 2 or 4 bits in 1 plane (header palette), 8 bits in 1 plane (the 256-colour palette
// at the end, grey without it), 8 bits in 3 planes (RGB) or 4 planes (RGBA). Monochrome takes
// its two colours from the header palette, black and white when that is empty. Resolution
// fields that are set give xppm/yppm.
//
// A header that cannot describe an image, an unsupported layout, a size above 1 GiB of pixels
// or far too little pixel data for the size (see dataCanFill) is an error. Pixel data cut
// short is not: the complete rows decoded so far are shown and the rest stay opaque black.
Result<RasterImage> decodePcx(std::span<const std::uint8_t> bytes);

} // namespace lumetra
