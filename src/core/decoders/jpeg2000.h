#pragma once

#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// JPEG 2000 through OpenJPEG, read from memory: JP2 files (told by their signature box) and raw
// codestreams (J2K, JPC, J2C; told by SOC followed by SIZ).

struct Jpeg2000Info {
    int width = 0; // of the image area at full size
    int height = 0;
    // How many sizes the image can be decoded at: reduce runs from 0 to resolutionLevels - 1.
    // The smallest count over the components, from the main header.
    int resolutionLevels = 0;
    int components = 0; // in the codestream, before a JP2 palette expands them
};

// Whether the bytes start like a JP2 file or a J2K codestream. Nothing more is checked.
bool looksLikeJpeg2000(std::span<const std::uint8_t> bytes);

// Reads the headers only.
Result<Jpeg2000Info> probeJpeg2000(std::span<const std::uint8_t> bytes);

// Decodes at 1 / 2^reduce of the full size in each direction (reduce clamped to
// 0 .. resolutionLevels - 1) into Rgba32. One component is grey, two grey and alpha, three RGB,
// four RGBA (CMYK and others: the first three as RGB). sYCC, and a raw codestream with full-size
// luma and subsampled chroma, is turned into RGB. Subsampled components are stretched onto the
// image grid by nearest sample; samples of other depths are shifted down (deeper than 8 bits)
// or scaled up (shallower), signed ones moved up by half their range. A JP2 palette is applied.
//
// Not JPEG 2000, anything OpenJPEG refuses (with its message), components it hands over without
// data or of unexpected size, or more than 1 GiB of pixels (or 4 GiB of decoded samples) is an
// error. A codestream cut short is what OpenJPEG makes of it: by default an error.
Result<RasterImage> decodeJpeg2000(std::span<const std::uint8_t> bytes, int reduce = 0);

// The largest reduce, up to resolutionLevels - 1, at which the decoded size still covers
// neededWidth x neededHeight; 0 when not even the full size does. Sizes are rounded up at each
// halving, as for an image whose origin is at 0 (others may come out one pixel smaller).
int jpeg2000ReduceFor(const Jpeg2000Info& info, int neededWidth, int neededHeight);

} // namespace lumetra
