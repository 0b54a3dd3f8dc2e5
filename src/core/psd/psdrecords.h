#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the decoder keeps of a PSD file's header and image resources, as read.
namespace MyPSD {

// PSD colour mode numbers.
enum class ColourMode : std::int16_t {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    Rgb = 3,
    Cmyk = 4,
    Multichannel = 7,
    Duotone = 8,
    Lab = 9,
};

struct HeaderInfo {
    std::int16_t nChannels = -1;
    std::int32_t nHeight = -1;
    std::int32_t nWidth = -1;
    std::int16_t nBitsPerPixel = -1; // bits per channel sample
    std::int16_t nColourMode = -1;
};

struct ColourModeData {
    std::int32_t nLength = -1;
    // The palette of an indexed image: 256 red values, then 256 green, then 256 blue.
    std::vector<std::uint8_t> ColourData;
};

struct ImageResource {
    char OSType[4] = {};
    std::int16_t nID = -1;
    std::string Name;
    std::int32_t nSize = -1;
};

// Resource 1005; the resolutions are the integer parts of 16.16 fixed-point values.
struct ResolutionInfo {
    std::int16_t hRes = -1;
    std::int32_t hResUnit = -1;
    std::int16_t widthUnit = -1;
    std::int16_t vRes = -1;
    std::int32_t vResUnit = -1;
    std::int16_t heightUnit = -1;
};

// Resource 1000.
struct ObsoleteHeader {
    std::int16_t nChannels = -1;
    std::int16_t nRows = -1;
    std::int16_t nColumns = -1;
    std::int16_t nDepth = -1;
    std::int16_t nMode = -1;
};

// Resource 1007.
struct DisplayInfo {
    std::int16_t ColourSpace = -1;
    std::int16_t Colour[4] = {};
    std::int16_t Opacity = -1; // expected 0..100
    bool kind = false;
    std::int8_t padding = 48; // expected 0
};

// The header of resource 1033 or 1036.
struct ThumbnailInfo {
    std::int32_t nFormat = -1;
    std::int32_t nWidth = -1;
    std::int32_t nHeight = -1;
    std::int32_t nWidthBytes = -1;
    std::int32_t nSize = -1;
    std::int32_t nCompressedSize = -1;
    std::int16_t nBitPerPixel = -1;
    std::int16_t nPlanes = -1;
};

} // namespace MyPSD
