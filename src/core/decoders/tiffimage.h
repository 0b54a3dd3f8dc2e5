#pragma once

#include "core/decoders/decodelimits.h"
#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace lumetra {

// One page of a TIFF file, and how many pages the file has.
struct TiffImage {
    Result<RasterImage> page;
    // Counted along the chain of pages, also when the page asked for cannot be read; 0 when
    // the file is not TIFF at all.
    int pageCount = 0;
};

// Decodes page `page` (from 0) of a TIFF or BigTIFF file into Rgba32, rows in their stored
// order (the orientation tag is not applied), resolution tags giving xppm/yppm. Samples of any
// depth from 1 to 16 bits are scaled to 8 as v * 255 / (2^bits - 1) rounded down; everything
// libtiff decodes is read: uncompressed, LZW, Deflate, PackBits, CCITT fax, JPEG, old-style JPEG,
// with or without the predictor, in strips or tiles.
//
// Errors: the open error of the file; EINVAL for a file that is not TIFF or a page that cannot
// be decoded at all; ERANGE when the file has no such page; ENOTSUP for a kind of page that
// cannot be shown (floating-point samples, for one); EFBIG for a page above `maxPixelBytes`
// of pixels; ENOMEM when memory runs out. Strips or tiles that cannot be decoded while others
// can stay opaque black. libtiff's messages never reach the standard error stream.
TiffImage decodeTiffFile(const std::filesystem::path& path, int page,
                         std::uint64_t maxPixelBytes = kMaxDecodedImageBytes);

// The same for a file's bytes in memory.
TiffImage decodeTiff(std::span<const std::uint8_t> bytes, int page,
                     std::uint64_t maxPixelBytes = kMaxDecodedImageBytes);

} // namespace lumetra
