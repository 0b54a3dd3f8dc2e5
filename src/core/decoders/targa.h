#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes a Targa file: colour-mapped, true-colour and grey images (types 1, 2, 3) and their
// run-length forms (9, 10, 11) into Rgba32. The image ID, the colour map of a true-colour image
// and a trailing extension area or footer are skipped. Alpha comes from 32-bit pixels and map
// entries, from the top bit of 16-bit ones and the second byte of 16-bit grey when the
// descriptor counts alpha bits; everything else is opaque.
//
// A header that cannot describe an image, an unsupported combination, a colour map cut short,
// a size above 1 GiB of pixels or far too little pixel data for the size (see dataCanFill) is
// an error. Pixel data cut short is not: the pixels decoded so far are shown and the rest stay
// opaque black, as do indexes outside the colour map.
Result<RasterImage> decodeTarga(std::span<const std::uint8_t> bytes);

} // namespace lumetra
