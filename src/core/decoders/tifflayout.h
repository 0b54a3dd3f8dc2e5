#pragma once

#include <cstdint>
#include <tiffio.h>

namespace lumetra {

// How the current page of an open TIFF file stores its pixels, as its tags say (defaults
// filled in).
struct TiffLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    // Without the tag, as libtiff guesses: RGB from three samples on, else grey.
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t depth = 1; // TIFFTAG_IMAGEDEPTH, more than 1 for volumes
    // The sample that holds alpha, or -1; whether the colours are premultiplied by it.
    int alphaSample = -1;
    bool associatedAlpha = false;
    bool tiled = false;
};

// The layout of the page `tif` is set to.
TiffLayout readTiffLayout(TIFF* tif);

// The colour samples a pixel needs for the photometric interpretation: 1 for grey and palette,
// 3 for RGB; 0 for the others, which this program reads through libtiff's RGBA interface.
int colourSamplesOf(std::uint16_t photometric);

} // namespace lumetra
