#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Whether the bytes start like a plain (ASCII, "P1") PBM file.
bool looksLikePlainPbm(std::span<const std::uint8_t> bytes);

// Decodes a plain PBM file into Rgba32, 1 black and 0 white. Pixels are the characters 0 and 1,
// with or without white space between them; comments run from # to the end of the line.
// A bad header, other characters among the pixels, fewer pixels than the header states or
// more than 1 GiB of pixels is an error.
Result<RasterImage> decodePlainPbm(std::span<const std::uint8_t> bytes);

} // namespace lumetra
