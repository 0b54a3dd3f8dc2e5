#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes an uncompressed Windows bitmap into Rgba32: 1, 4 and 8 bits through the colour table,
// 16 and 32 bits plain or with bit-field masks (BI_BITFIELDS, BI_ALPHABITFIELDS), 24 bits,
// behind any header version (OS/2 core and 2.x, info, V2 to V5), bottom-up or top-down. Channels
// narrower than 8 bits are widened by repeating their high bits, so 5-bit 31 is 255. Alpha comes
// from an alpha mask only; a picture whose alpha is zero everywhere is shown opaque, as the
// masks of many writers promise an alpha they never fill. The resolution is carried over.
//
// Compressed bitmaps (run-length, JPEG or PNG inside) are ENOTSUP, for another decoder to read.
// A header that cannot describe a picture, or more than 1 GiB of pixels, is EINVAL or EFBIG.
// Pixel data cut short is not an error while it could fill half the picture (or the picture is
// small): the rows present are shown, the rest opaque black, as are indexes outside the colour
// table.
Result<RasterImage> decodeBmp(std::span<const std::uint8_t> bytes);

} // namespace lumetra
