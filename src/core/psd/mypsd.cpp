/*
 * Decodes a Photoshop document into a bottom-up 24-bit BGR RasterImage held in mhBitmap. Load
 * reads the sections in file order (header, colour mode data, image resources, layer and mask
 * section, image data), each starting where the previous one stopped, and maps a failure in each
 * to a code of its own. The image resources fill fields such as the resolution and the palette's
 * colour count, which ReadImageData and RenderPixels read later, and the colour mode data gives
 * RenderPixels its palette. ReadImageData bounds every buffer by kMaxDecodedImageBytes, gets the
 * samples by PackBits decoding or by a raw read, then creates the bitmap and draws it by colour
 * mode.
 */
#include "core/psd/mypsd.h"

#include "core/decoders/decodelimits.h"
#include "core/psd/packbits.h"
#include "core/psd/psdcolour.h"
#include "core/psd/psdfile.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace MyPSD {

namespace {

using lumetra::kMaxDecodedImageBytes;

// A run of two bytes expands to at most 128.
constexpr std::uint64_t MaxPackBitsExpansion = 64;
// Samples are read in pieces of this many bytes.
constexpr std::size_t ChunkBytes = 64 * 1024;

// a × b, or false when it exceeds limit.
bool multiplyWithin(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t& product) {
    // Dividing the limit instead of multiplying first avoids overflow: for integers, a × b stays
    // within limit exactly when a ≤ limit / b. A zero b gives a product of 0.
    if (b != 0 && a > limit / b) {
        return false;
    }
    product = a * b;
    return true;
}

// Values below 0 or above 255 are pinned to the nearest end.
std::uint8_t clampChannel(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Reads `planes` planes of `pixels` samples of `bps` bytes and keeps the first `keptBytes`
// bytes of each sample i of plane p at (i × pixelSamples + p) × keptBytes. Returns how many
// bytes it kept.
std::uint64_t scatterPlanes(PsdFile& file, int planes, std::uint64_t pixels, int bps,
                            int pixelSamples, int keptBytes, std::vector<std::uint8_t>& data) {
    // The chunk holds a whole number of samples: with bps 3 it is 65535 bytes, 21845 samples.
    // Callers pass a bps above 0.
    std::vector<std::uint8_t> chunk(ChunkBytes - ChunkBytes % static_cast<std::size_t>(bps));
    const std::uint64_t samplesPerChunk = chunk.size() / static_cast<std::size_t>(bps);
    std::uint64_t kept = 0;
    for (int plane = 0; plane < planes; ++plane) {
        for (std::uint64_t first = 0; first < pixels; first += samplesPerChunk) {
            const std::uint64_t samples = std::min(samplesPerChunk, pixels - first);
            const std::size_t wanted = static_cast<std::size_t>(samples) * bps;
            const std::size_t got = file.read(chunk.data(), wanted);
            const std::uint64_t whole = got / static_cast<std::size_t>(bps);
            for (std::uint64_t s = 0; s < whole; ++s) {
                // With pixelSamples 3, keptBytes 1 and plane 2, sample 5 lands at (5 × 3 + 2) × 1
                // = 17, the third byte of pixel 5.
                const std::uint64_t target =
                    ((first + s) * static_cast<std::uint64_t>(pixelSamples) + plane) * keptBytes;
                // Copies the leading keptBytes of the sample; with bps 2 and keptBytes 1 that is
                // the most significant byte of the big-endian sample.
                std::memcpy(data.data() + target, chunk.data() + s * bps, keptBytes);
            }
            kept += whole * static_cast<std::uint64_t>(keptBytes);
            // A short read ends the scatter; the caller compares the returned count with the
            // buffer size to detect truncation.
            if (got < wanted) {
                return kept;
            }
        }
    }
    return kept;
}

} // namespace

// Each stage reads on from where the previous one stopped, so their order follows the file's
// layout; exceptions thrown while opening or in the guarded stages become that stage's error code.
int CPSD::Load(const std::filesystem::path& path) {
    PsdFile file;
    try {
        if (!file.open(path)) {
            return CannotOpen;
        }
    } catch (const std::exception&) {
        return CannotOpen;
    }
    if (!ReadHeader(file)) {
        return BadHeader;
    }
    try {
        ReadColourModeData(file);
    } catch (const std::exception&) {
        return ColourModeDataFailed;
    }
    try {
        if (!ReadImageResources(file)) {
            return ImageResourcesFailed;
        }
    } catch (const std::exception&) {
        return ImageResourcesFailed;
    }
    if (!SkipLayerAndMask(file)) {
        return LayerAndMaskTruncated;
    }
    try {
        return ReadImageData(file);
    } catch (const std::exception&) {
        return ImageDataFailed;
    }
}

// The 26 bytes are "8BPS", version 1 (2 bytes), six reserved zero bytes, then channels (2), height
// (4), width (4), bits per sample (2) and colour mode (2), all big-endian.
bool CPSD::ReadHeader(PsdFile& file) {
    std::uint8_t header[26];
    if (file.read(header, sizeof header) != sizeof header) {
        return false;
    }
    if (std::memcmp(header, "8BPS", 4) != 0 || ReadBigEndian(header + 4, 2) != 1 ||
        std::any_of(header + 6, header + 12, [](std::uint8_t byte) { return byte != 0; })) {
        return false;
    }
    header_info.nChannels = static_cast<std::int16_t>(ReadBigEndian(header + 12, 2));
    header_info.nHeight = ReadBigEndian(header + 14, 4);
    header_info.nWidth = ReadBigEndian(header + 18, 4);
    header_info.nBitsPerPixel = static_cast<std::int16_t>(ReadBigEndian(header + 22, 2));
    header_info.nColourMode = static_cast<std::int16_t>(ReadBigEndian(header + 24, 2));
    return true;
}

void CPSD::ReadColourModeData(PsdFile& file) {
    colour_mode_data.nLength = file.readBigEndian(4);
    // A length of zero or less reads no section body.
    if (colour_mode_data.nLength > 0) {
        // A length beyond the end of the file leaves nothing for the later sections, so only
        // what the file holds is kept rather than allocating what the length claims.
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(colour_mode_data.nLength), file.remaining()));
        colour_mode_data.ColourData.resize(length);
        file.read(colour_mode_data.ColourData.data(), length);
    }
}

// nBytesRead counts every byte taken from the section; the section is accepted only when that
// count equals the declared total, so a block running past the section fails.
bool CPSD::ReadImageResources(PsdFile& file) {
    const std::int32_t nTotalBytes = file.readBigEndian(4);
    // 64 bits: a block's size alone may reach 2^31.
    std::int64_t nBytesRead = 0;
    while (!file.hitEnd() && nBytesRead < nTotalBytes) {
        image_resource = ImageResource{};
        std::uint8_t signature[4];
        // A short read at the end of the file is not counted, and hitEnd then stops the loop.
        if (file.read(signature, 4) == 4) {
            nBytesRead += 4;
        }
        std::memcpy(image_resource.OSType, signature, 4);
        // Anything else is stepped over four bytes at a time until a block starts again.
        if (std::memcmp(signature, "8BIM", 4) != 0) {
            continue;
        }
        image_resource.nID = static_cast<std::int16_t>(file.readBigEndian(2));
        const std::int32_t nameLength = file.readBigEndian(1);
        nBytesRead += 3;
        if (nameLength > 0) {
            image_resource.Name.resize(static_cast<std::size_t>(nameLength));
            file.read(reinterpret_cast<std::uint8_t*>(image_resource.Name.data()),
                      image_resource.Name.size());
            nBytesRead += nameLength;
        }
        // The name is a Pascal string padded to an even length.
        if (nameLength % 2 == 0) {
            // Length byte plus name: length 0 makes 1 byte, so 1 pad byte follows; length 3 makes
            // 4, so none does.
            file.skip(1);
            nBytesRead += 1;
        }
        image_resource.nSize = file.readBigEndian(4);
        nBytesRead += 4;
        // A size of zero or less means there is no data to read.
        if (image_resource.nSize > 0 && !ReadResourceData(file, nBytesRead)) {
            return false;
        }
    }
    return nBytesRead == nTotalBytes;
}

bool CPSD::ReadResourceData(PsdFile& file, std::int64_t& nBytesRead) {
    // The data is padded to an even size, so 5 becomes 6; the sum is taken in 64 bits so a size
    // near INT32_MAX cannot overflow.
    const std::int64_t size = image_resource.nSize + std::int64_t{image_resource.nSize % 2};
    // A known ID reads its own fields whatever the block's size says.
    const auto field = [&](int bytes) {
        // Each field adds its byte count to nBytesRead as it is read.
        nBytesRead += bytes;
        return file.readBigEndian(bytes);
    };
    const auto field16 = [&] { return static_cast<std::int16_t>(field(2)); };
    switch (image_resource.nID) {
    case 1000:
        m_obsoleteHeader.nChannels = field16();
        m_obsoleteHeader.nRows = field16();
        m_obsoleteHeader.nColumns = field16();
        m_obsoleteHeader.nDepth = field16();
        m_obsoleteHeader.nMode = field16();
        m_hasObsoleteHeader = true;
        break;
    case 1005:
        resolution_info.hRes = field16();
        resolution_info.hResUnit = field(4);
        resolution_info.widthUnit = field16();
        resolution_info.vRes = field16();
        resolution_info.vResUnit = field(4);
        resolution_info.heightUnit = field16();
        mbResolutionInfo = true;
        break;
    case 1007:
        display_info.ColourSpace = field16();
        for (std::int16_t& component : display_info.Colour) {
            component = field16();
        }
        display_info.Opacity = field16();
        display_info.kind = field(1) == 1;
        display_info.padding = static_cast<std::int8_t>(field(1));
        m_hasDisplayInfo = true;
        break;
    case 1033:
    case 1036:
        // The 28 bytes are six 4-byte fields and two 2-byte fields; the rest of the block is
        // skipped, and only the bytes actually skipped are counted.
        if (size < 28) {
            return false;
        }
        thumbnail_info.nFormat = field(4);
        thumbnail_info.nWidth = field(4);
        thumbnail_info.nHeight = field(4);
        thumbnail_info.nWidthBytes = field(4);
        thumbnail_info.nSize = field(4);
        thumbnail_info.nCompressedSize = field(4);
        thumbnail_info.nBitPerPixel = field16();
        thumbnail_info.nPlanes = field16();
        m_hasThumbnailInfo = true;
        nBytesRead += static_cast<std::int64_t>(file.skip(static_cast<std::uint64_t>(size - 28)));
        break;
    case 1034:
        m_copyright = field(2) == 1;
        break;
    case 1037:
        mnGlobalAngle = field(4);
        break;
    case 1046:
        mnColourCount = field16();
        break;
    case 1047:
        mnTransparentIndex = field16();
        break;
    default:
        // Other blocks are skipped whole, padding included, counting only what the file held.
        nBytesRead += static_cast<std::int64_t>(file.skip(static_cast<std::uint64_t>(size)));
        break;
    }
    return true;
}

bool CPSD::SkipLayerAndMask(PsdFile& file) {
    // A zero or negative length means no section body; otherwise all of it must be skippable, or
    // the file counts as truncated.
    const std::int32_t length = file.readBigEndian(4);
    return length <= 0 ||
           file.skip(static_cast<std::uint64_t>(length)) == static_cast<std::uint64_t>(length);
}

int CPSD::ReadImageData(PsdFile& file) {
    // No bytes after the layer and mask section means no image data; this returns 0, as a success
    // does, and creates no bitmap.
    if (file.remaining() == 0) {
        return 0;
    }
    // 0 is raw samples and 1 is PackBits, the two decoded here; the zip kinds get codes of their
    // own.
    const std::int32_t compression = file.readBigEndian(2);
    switch (compression) {
    case 0:
    case 1:
        break;
    case 2:
        return ZipCompression;
    case 3:
        return ZipPredictionCompression;
    default:
        return UnknownCompression;
    }

    // Whole bytes per sample: depths 8, 16 and 32 give 1, 2 and 4, while depth 1 gives 0.
    const int bps = header_info.nBitsPerPixel / 8;
    const std::int32_t width = header_info.nWidth;
    const std::int32_t height = header_info.nHeight;
    const int channels = header_info.nChannels;
    if (width < 0 || height < 0 || channels < 0 || bps < 0) {
        return ImageDataFailed;
    }
    // The header's sizes are trusted only as far as the buffers they ask for are sane.
    std::uint64_t pixels = 0;
    std::uint64_t planeBytes = 0;
    std::uint64_t total = 0;
    // Each product is bounded before the next: width 1000, height 500, bps 2 and 3 channels give
    // 500000 pixels, 1000000 plane bytes and 3000000 in total.
    if (!multiplyWithin(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                        kMaxDecodedImageBytes, pixels) ||
        !multiplyWithin(pixels, static_cast<std::uint64_t>(bps), kMaxDecodedImageBytes,
                        planeBytes) ||
        !multiplyWithin(planeBytes, static_cast<std::uint64_t>(channels), kMaxDecodedImageBytes,
                        total)) {
        return ImageDataFailed;
    }
    const bool drawable = header_info.nBitsPerPixel == 8 || header_info.nBitsPerPixel == 16;
    // Bitmap rows are three bytes a pixel rounded up to a multiple of four: width 5 gives 15, then
    // 16.
    const std::uint64_t bitmapStride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~3ULL;
    std::uint64_t bitmapBytes = 0;
    if (drawable && !multiplyWithin(bitmapStride, static_cast<std::uint64_t>(height),
                                    kMaxDecodedImageBytes, bitmapBytes)) {
        return ImageDataFailed;
    }

    // 8-bit RGB PackBits, the common case, is drawn straight from its planes.
    const bool planarRgb = compression == 1 &&
                           header_info.nColourMode == static_cast<std::int16_t>(ColourMode::Rgb) &&
                           bps == 1 && channels >= 3;
    std::vector<std::uint8_t> data;
    if (compression == 1) {
        // The table of compressed row lengths, two bytes for each row of each channel, is skipped:
        // 3 channels of 100 rows take 600 bytes.
        file.skip(static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(height) * 2);
        // Data that could not fill the buffers even at the best ratio PackBits has: allocating
        // what the header claims would only let a tiny file take a gigabyte.
        if (total > file.remaining() * MaxPackBitsExpansion) {
            // With 1000 bytes left in the file, at most 64000 bytes of samples are accepted.
            return ImageDataFailed;
        }
        data = DecodePackBitsPlanes(file, pixels, bps);
        // planarRgb keeps the planes as decoded; RenderPlanarRgb reads only the first three, so
        // further channels such as alpha are not drawn.
        if (!planarRgb) {
            data = InterleavePlanes(std::move(data), pixels, bps);
        }
    } else if (!ReadRawData(file, pixels, bps, data)) {
        return 0;
    }

    int xppm = 3780; // 96 pixels per inch
    int yppm = 3780;
    if (mbResolutionInfo) {
        // The resolution is converted from pixels per inch to pixels per metre: 72 gives 720000 /
        // 254 = 2834.
        xppm = resolution_info.hRes * 10000 / 254;
        yppm = resolution_info.vRes * 10000 / 254;
    }
    // Depth is judged only after the samples are read, so a 1-bit file still goes through the
    // reading above.
    if (header_info.nBitsPerPixel == 1) {
        return OneBitSamples;
    }
    if (!drawable) {
        return UnsupportedDepth;
    }
    // The bitmap is made only after the data is read, so a failing read above leaves no bitmap.
    if (!CreateBitmap(width, height, xppm, yppm)) {
        return BitmapFailed;
    }
    if (planarRgb) {
        RenderPlanarRgb(data, pixels);
    } else {
        RenderPixels(data);
    }
    return 0;
}

std::vector<std::uint8_t> CPSD::DecodePackBitsPlanes(PsdFile& file, std::uint64_t pixels, int bps) {
    // The planes one after another; samples the data does not reach read as 254.
    std::vector<std::uint8_t> planar(static_cast<std::size_t>(pixels) * bps *
                                     header_info.nChannels);
    const std::size_t decoded = DecodePackBits(file, planar);
    std::fill(planar.begin() + static_cast<std::ptrdiff_t>(decoded), planar.end(), 254);
    return planar;
}

// Turns plane after plane into pixel after pixel: 2 pixels of 3 8-bit channels, R0 R1 G0 G1 B0 B1,
// become R0 G0 B0 R1 G1 B1.
std::vector<std::uint8_t> CPSD::InterleavePlanes(std::vector<std::uint8_t> planar,
                                                 std::uint64_t pixels, int bps) {
    const int channels = header_info.nChannels;
    // 16-bit RGB is drawn from the high bytes alone, in the layout raw RGB data is read into.
    const bool highBytesOnly =
        header_info.nColourMode == static_cast<std::int16_t>(ColourMode::Rgb) && bps == 2;
    // A single channel's plane already is the interleaved layout, so only the 16-bit RGB case
    // still rebuilds it.
    if (planar.empty() || (channels == 1 && !highBytesOnly)) {
        return planar;
    }
    const int keptBytes = highBytesOnly ? 1 : bps;
    std::vector<std::uint8_t> interleaved(static_cast<std::size_t>(pixels) * keptBytes * channels);
    const std::size_t step = static_cast<std::size_t>(channels) * keptBytes;
    for (int channel = 0; channel < channels; ++channel) {
        // Channel c's plane starts c × pixels × bps bytes in; its samples go to every step-th byte
        // from c × keptBytes on.
        const std::uint8_t* source = planar.data() + channel * pixels * bps;
        std::uint8_t* target = interleaved.data() + channel * keptBytes;
        if (keptBytes == 1) {
            for (std::uint64_t i = 0; i < pixels; ++i, source += bps, target += step) {
                *target = *source;
            }
        } else {
            for (std::uint64_t i = 0; i < pixels; ++i, source += bps, target += step) {
                std::memcpy(target, source, static_cast<std::size_t>(keptBytes));
            }
        }
    }
    return interleaved;
}

bool CPSD::ReadRawData(PsdFile& file, std::uint64_t pixels, int bps,
                       std::vector<std::uint8_t>& data) {
    const int channels = header_info.nChannels;
    // ReadImageData has already bounded pixels × bps × channels by kMaxDecodedImageBytes before
    // this is called.
    const std::uint64_t total = pixels * bps * channels;
    // What the colour mode reads: planes, samples per pixel in the buffer, bytes kept of
    // each sample, and the buffer's size.
    int planes = 0;
    int pixelSamples = 0;
    int keptBytes = bps;
    std::uint64_t size = total;
    switch (static_cast<ColourMode>(header_info.nColourMode)) {
    case ColourMode::Grayscale:
    case ColourMode::Duotone:
    case ColourMode::Indexed:
        // Copied as stored, plane after plane.
        if (file.remaining() < total) {
            return false;
        }
        data.resize(static_cast<std::size_t>(total));
        return file.read(data.data(), data.size()) == data.size();
    case ColourMode::Rgb:
        // RGB reads the first three planes only; the size check below then requires exactly three
        // channels.
        planes = 3;
        pixelSamples = 3;
        if (bps == 2) {
            keptBytes = 1;
            // 16-bit RGB keeps one byte a sample: 10 pixels of 3 channels take 30 bytes rather
            // than 60.
            size = pixels * channels;
        }
        break;
    case ColourMode::Cmyk:
        // CMYK reads every channel, a fifth one included.
        planes = channels;
        pixelSamples = channels;
        break;
    case ColourMode::Lab:
        planes = 3;
        pixelSamples = 3;
        break;
    default:
        return false;
    }
    // The data read must fill the buffer exactly, so RGB and Lab need three channels.
    const std::uint64_t needed = pixels * static_cast<std::uint64_t>(planes) * bps;
    // For 8-bit RGB with 4 channels, 3 planes give pixels × 3 bytes while size is pixels × 4, so
    // the data is refused.
    if (pixels * static_cast<std::uint64_t>(planes) * keptBytes != size ||
        file.remaining() < needed) {
        return false;
    }
    data.resize(static_cast<std::size_t>(size));
    // Depth 1 gives bps 0, a size of 0 and nothing to scatter.
    if (bps == 0) {
        return true;
    }
    // A short read yields fewer bytes than size and so fails.
    return scatterPlanes(file, planes, pixels, bps, pixelSamples, keptBytes, data) == size;
}

// planes holds the red, green and blue planes of pixels bytes each, and the bitmap must already be
// made with width × height equal to pixels; each pixel is written blue, green, red.
void CPSD::RenderPlanarRgb(std::span<const std::uint8_t> planes, std::uint64_t pixels) {
    const std::uint8_t* red = planes.data();
    const std::uint8_t* green = red + pixels;
    const std::uint8_t* blue = green + pixels;
    const int width = mhBitmap->width;
    const int height = mhBitmap->height;
    for (int y = 0; y < height; ++y) {
        // Bottom-up: the top row is stored last.
        std::uint8_t* row = mhBitmap->bytes.data() + (height - 1 - y) * mhBitmap->stride;
        const std::size_t first = static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue[first + x];
            row[3 * x + 1] = green[first + x];
            row[3 * x + 2] = red[first + x];
        }
    }
}

// Every byte starts at 255, so pixels never drawn stay white; on failure mhBitmap is left as it
// was.
bool CPSD::CreateBitmap(int width, int height, int xppm, int yppm) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    auto bitmap = std::make_unique<lumetra::RasterImage>();
    bitmap->width = width;
    bitmap->height = height;
    // The same rounding as bitmapStride in ReadImageData, so the size checked there is the size
    // allocated here.
    bitmap->stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    bitmap->xppm = xppm;
    bitmap->yppm = yppm;
    try {
        bitmap->bytes.assign(bitmap->stride * static_cast<std::size_t>(height), 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mhBitmap = std::move(bitmap);
    return true;
}

void CPSD::RenderPixels(std::span<const std::uint8_t> pData) {
    const int bps = header_info.nBitsPerPixel / 8;
    const int channels = header_info.nChannels;
    const int bits = header_info.nBitsPerPixel;
    const std::size_t pixelSamples = static_cast<std::size_t>(bps) * channels;
    // Reads bps bytes at offset as one big-endian value.
    const auto sample = [&](std::size_t offset) { return ReadBigEndian(&pData[offset], bps); };
    // stride: where a pixel's samples start after the previous one's; extent: how many bytes
    // of them it uses. Pixels whose samples would run past pData are left white.
    const auto draw = [&](std::size_t stride, std::size_t extent, auto colourAt) {
        const int width = mhBitmap->width;
        const int height = mhBitmap->height;
        std::size_t offset = 0;
        for (int y = 0; y < height; ++y) {
            // Bottom-up: the top row is stored last.
            std::uint8_t* row = mhBitmap->bytes.data() + (height - 1 - y) * mhBitmap->stride;
            for (int x = 0; x < width; ++x, offset += stride) {
                if (offset + extent > pData.size()) {
                    // This return ends the whole drawing, not just the row, since every later
                    // pixel starts further on.
                    return;
                }
                const RgbColour colour = colourAt(offset);
                row[3 * x] = clampChannel(colour.blue);
                row[3 * x + 1] = clampChannel(colour.green);
                row[3 * x + 2] = clampChannel(colour.red);
            }
        }
    };

    switch (static_cast<ColourMode>(header_info.nColourMode)) {
    case ColourMode::Grayscale:
    case ColourMode::Duotone:
        draw(pixelSamples, bps, [&](std::size_t offset) {
            // 16-bit samples keep their high byte: 0x12AB gives 0x12.
            const int grey = (bits == 16 ? sample(offset) >> 8 : sample(offset)) & 0xFF;
            return RgbColour{grey, grey, grey};
        });
        break;
    case ColourMode::Indexed:
        // The palette is 768 bytes, 256 reds then 256 greens then 256 blues; without it, or
        // without a positive colour count from resource 1046, the bitmap stays white.
        if (colour_mode_data.nLength == 768 && colour_mode_data.ColourData.size() == 768 &&
            mnColourCount > 0) {
            const std::uint8_t* palette = colour_mode_data.ColourData.data();
            draw(1, 1, [&](std::size_t offset) {
                const int index = pData[offset];
                return RgbColour{palette[index], palette[256 + index], palette[512 + index]};
            });
        }
        break;
    case ColourMode::Rgb: {
        // 16-bit samples were reduced to their high bytes when read. The colour is the low
        // byte of each sample.
        const std::size_t s = bps == 2 ? 1 : static_cast<std::size_t>(bps);
        // With 8-bit samples and 3 channels a pixel spans 3 bytes, read as red, green and blue at
        // offset, offset + 1 and offset + 2.
        draw(s * channels, 3 * s, [&](std::size_t offset) {
            return RgbColour{pData[offset + s - 1], pData[offset + 2 * s - 1],
                             pData[offset + 3 * s - 1]};
        });
        break;
    }
    case ColourMode::Cmyk:
        // The first four samples are cyan, magenta, yellow and black; any further channel is
        // stepped over.
        draw(pixelSamples, 4 * bps, [&](std::size_t offset) {
            return CmykToRgb(sample(offset), sample(offset + bps), sample(offset + 2 * bps),
                             sample(offset + 3 * bps), bits);
        });
        break;
    case ColourMode::Multichannel:
        // Three channels are cyan, magenta and yellow (what converting RGB gives): no black
        // ink, which is stored inverted as the largest sample.
        if (channels >= 3) {
            // noInk is the largest sample: 255 at depth 8, 65535 at depth 16.
            const int noInk = (1 << bits) - 1;
            draw(pixelSamples, (channels == 3 ? 3 : 4) * bps, [&](std::size_t offset) {
                return CmykToRgb(sample(offset), sample(offset + bps), sample(offset + 2 * bps),
                                 channels == 3 ? noInk : sample(offset + 3 * bps), bits);
            });
        }
        break;
    case ColourMode::Lab:
        // Each pixel is three samples side by side, read as L, a and b.
        draw(3 * bps, 3 * bps, [&](std::size_t offset) {
            return LabToRgb(sample(offset), sample(offset + bps), sample(offset + 2 * bps), bits);
        });
        break;
    default:
        break;
    }
}

} // namespace MyPSD
