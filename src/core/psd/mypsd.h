#pragma once

#include "core/decoders/rasterimage.h"
#include "core/psd/psdrecords.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace MyPSD {

class PsdFile;

// Reads the composite image of a Photoshop document (version 1) into a white-backed 24-bit
// bitmap. Layers are never read. One decoder serves one Load.
class CPSD {
public:
    // Load results besides 0.
    enum Result : int {
        CannotOpen = -1,
        BadHeader = -2,
        ColourModeDataFailed = -3,
        ImageResourcesFailed = -4,
        LayerAndMaskTruncated = -5,
        ImageDataFailed = -6, // also: buffers above lumetra::kMaxDecodedImageBytes
        OneBitSamples = -7,
        UnsupportedDepth = -8,
        BitmapFailed = -9,
        ZipCompression = -10,
        ZipPredictionCompression = -11,
        UnknownCompression = -12,
    };

    // 0 on success, also when the file holds no usable composite: then there is no bitmap.
    // The file is open only while Load runs.
    int Load(const std::filesystem::path& path);

    // Hands the bitmap over to the caller; null when Load made none.
    std::unique_ptr<lumetra::RasterImage> DetachBitmap() { return std::move(mhBitmap); }

    const HeaderInfo& headerInfo() const { return header_info; }
    const ColourModeData& colourModeData() const { return colour_mode_data; }
    std::int16_t colourCount() const { return mnColourCount; }
    std::int16_t transparentIndex() const { return mnTransparentIndex; }
    std::int32_t globalAngle() const { return mnGlobalAngle; }
    const ResolutionInfo& resolutionInfo() const { return resolution_info; }
    bool hasResolutionInfo() const { return mbResolutionInfo; }
    const ObsoleteHeader& obsoleteHeader() const { return m_obsoleteHeader; }
    bool hasObsoleteHeader() const { return m_hasObsoleteHeader; }
    const DisplayInfo& displayInfo() const { return display_info; }
    bool hasDisplayInfo() const { return m_hasDisplayInfo; }
    const ThumbnailInfo& thumbnailInfo() const { return thumbnail_info; }
    bool hasThumbnailInfo() const { return m_hasThumbnailInfo; }
    bool copyright() const { return m_copyright; }

private:
    bool ReadHeader(PsdFile& file);
    void ReadColourModeData(PsdFile& file);
    bool ReadImageResources(PsdFile& file);
    bool ReadResourceData(PsdFile& file, std::int64_t& nBytesRead);
    bool SkipLayerAndMask(PsdFile& file);
    int ReadImageData(PsdFile& file);
    std::vector<std::uint8_t> DecodePackBitsPlanes(PsdFile& file, std::uint64_t pixels, int bps);
    // Samples of a pixel side by side, as the colour conversions read them.
    std::vector<std::uint8_t> InterleavePlanes(std::vector<std::uint8_t> planar,
                                               std::uint64_t pixels, int bps);
    bool ReadRawData(PsdFile& file, std::uint64_t pixels, int bps, std::vector<std::uint8_t>& data);
    bool CreateBitmap(int width, int height, int xppm, int yppm);
    void RenderPlanarRgb(std::span<const std::uint8_t> planes, std::uint64_t pixels);
    void RenderPixels(std::span<const std::uint8_t> pData);

    std::unique_ptr<lumetra::RasterImage> mhBitmap;
    HeaderInfo header_info;
    ColourModeData colour_mode_data;
    std::int16_t mnColourCount = -1;      // resource 1046
    std::int16_t mnTransparentIndex = -1; // resource 1047
    ImageResource image_resource;
    std::int32_t mnGlobalAngle = 30; // resource 1037
    ResolutionInfo resolution_info;  // resource 1005
    bool mbResolutionInfo = false;
    ObsoleteHeader m_obsoleteHeader; // resource 1000
    bool m_hasObsoleteHeader = false;
    DisplayInfo display_info; // resource 1007
    bool m_hasDisplayInfo = false;
    ThumbnailInfo thumbnail_info; // resource 1033 or 1036
    bool m_hasThumbnailInfo = false;
    bool m_copyright = false; // resource 1034 held 1
};

} // namespace MyPSD
