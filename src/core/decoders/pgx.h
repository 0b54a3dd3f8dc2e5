#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes a PGX image, the grey format of the JPEG 2000 conformance files, into Rgba32 grey
// pixels. Header "PG ML|LM [+|-]depth width height" and a newline, then one sample of
// ceil(depth / 8) bytes per pixel, big-endian (ML) or little-endian (LM), unsigned (+ or none)
// or two's complement (-). Depths 1 to 32 are scaled to 8 bits as
// value * 255 / (2^depth - 1), signed ones moved up by 2^(depth - 1) first. Data cut short gives
// the whole rows present, the rest opaque black. A bad header, no pixels, more than 1 GiB of
// pixels or far too few samples for the size (see dataCanFill) is an error.
Result<RasterImage> decodePgx(std::span<const std::uint8_t> bytes);

} // namespace lumetra
