/*
 * Reads the 18-byte little-endian header, checks that its type, depth and colour map fit together,
 * builds the palette for colour-mapped images, then walks the pixel data once. toRgba turns one
 * stored pixel of any supported kind into RGBA. place() puts each converted pixel at the next
 * position in stored order, flipping rows and columns as the descriptor says, so plain and
 * run-length data share one path. The output starts opaque black, and decoding stops quietly where
 * the data or the image runs out.
 */
#include "core/decoders/targa.h"

#include "core/bytes/littleendian.h"
#include "core/decoders/decodelimits.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace lumetra {
namespace {

constexpr std::size_t kHeaderSize = 18;
// A run-length packet is a count byte and one pixel, repeated at most this often.
constexpr std::uint64_t kLongestRun = 128;

using Rgba = std::array<std::uint8_t, 4>;

// Rescaled and rounded down, as ImageMagick and Pillow read it: 31 becomes 255, 16 becomes 131.
std::uint8_t expand5(unsigned v) {
    return static_cast<std::uint8_t>(v * 255 / 31);
}

// A 15/16-bit value is ARRRRRGG GGGBBBBB; its top bit is alpha only when the header says so.
Rgba fromArgb1555(unsigned value, bool withAlpha) {
    // With withAlpha false every pixel is opaque whatever its top bit, as in 15-bit data.
    const std::uint8_t alpha = !withAlpha || (value & 0x8000) ? 255 : 0;
    return {expand5((value >> 10) & 31), expand5((value >> 5) & 31), expand5(value & 31), alpha};
}

// Converts one stored true-colour or colour-map entry of 2, 3 or 4 bytes (BGR order) at p.
Rgba fromBgr(const std::uint8_t* p, unsigned bytesPerEntry, bool withAlpha) {
    switch (bytesPerEntry) {
    case 2:
        // A 2-byte entry is read little-endian and unpacked as 1555.
        return fromArgb1555(le16({p, 2}, 0), withAlpha);
    case 3:
        return {p[2], p[1], p[0], 255};
    default:
        return {p[2], p[1], p[0], withAlpha ? p[3] : std::uint8_t{255}};
    }
}

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a readable Targa image: " + why + "."};
}

} // namespace

Result<RasterImage> decodeTarga(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return invalid("the header is cut short");
    }
    const std::uint8_t* header = bytes.data();
    // Byte 0 is the length of the image ID that follows the header.
    const unsigned idLength = header[0];
    const unsigned mapType = header[1];
    const unsigned imageType = header[2];
    const unsigned mapOrigin = le16(bytes, 3);
    const unsigned mapLength = le16(bytes, 5);
    const unsigned mapEntryBits = header[7];
    const int width = le16(bytes, 12);
    const int height = le16(bytes, 14);
    const unsigned depth = header[16];
    const unsigned descriptor = header[17];
    // The low four descriptor bits count alpha bits; bits 4 and 5 flip the column and row order,
    // and with bit 5 clear rows are stored bottom first.
    const unsigned alphaBits = descriptor & 0x0f;
    const bool rightToLeft = descriptor & 0x10;
    const bool topDown = descriptor & 0x20;

    // baseType folds the run-length types 9 to 11 onto 1 to 3; any other value is refused just
    // below, before baseType is used.
    const bool rle = imageType >= 9;
    const unsigned baseType = rle ? imageType - 8 : imageType;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11) {
        return invalid("image type " + std::to_string(imageType) + " is not supported");
    }
    if (mapType > 1) {
        return invalid("unknown colour map type");
    }
    if (width == 0 || height == 0) {
        return invalid("the image has no pixels");
    }
    // width and height come from 16-bit fields and are never negative; four output bytes per pixel
    // are checked against the decode limit.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 >
        kMaxDecodedImageBytes) {
        return Error{EFBIG, "The Targa image of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels is too large to show."};
    }
    switch (baseType) {
    case 1:
        // A colour-mapped image needs a non-empty map and 8- or 16-bit indexes into it.
        if (mapType != 1 || mapLength == 0 || (depth != 8 && depth != 16) ||
            (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 &&
             mapEntryBits != 32)) {
            return invalid("unsupported colour map");
        }
        break;
    case 2:
        if (depth != 15 && depth != 16 && depth != 24 && depth != 32) {
            return invalid(std::to_string(depth) + "-bit true colour is not supported");
        }
        break;
    default:
        if (depth != 8 && depth != 16) {
            return invalid(std::to_string(depth) + "-bit grey is not supported");
        }
        break;
    }

    // The colour map, when present, follows the image ID; a true-colour image may carry one
    // that it does not use.
    const unsigned mapEntryBytes = (mapEntryBits + 7) / 8;
    // Entries round up to whole bytes (15 and 16 bits take 2, 24 take 3, 32 take 4); without a map
    // mapBytes is 0 and the pixel data starts right after the image ID.
    const std::size_t mapBytes = mapType == 1 ? std::size_t{mapLength} * mapEntryBytes : 0;
    const std::size_t mapStart = kHeaderSize + idLength;
    // The sum cannot wrap: idLength is at most 255 and the map at most 65535 entries of 4 bytes.
    if (mapStart + mapBytes > bytes.size()) {
        return invalid(mapBytes ? "the colour map is cut short" : "the image ID is cut short");
    }
    std::vector<Rgba> palette;
    if (baseType == 1) {
        // The top bit of a 16-bit entry is alpha only with an alpha-bits count; 32-bit entries
        // always carry it.
        const bool entryAlpha = mapEntryBits == 32 || (mapEntryBits == 16 && alphaBits > 0);
        palette.reserve(mapLength);
        for (unsigned i = 0; i < mapLength; ++i) {
            palette.push_back(fromBgr(bytes.data() + mapStart + std::size_t{i} * mapEntryBytes,
                                      mapEntryBytes, entryAlpha));
        }
    }

    const unsigned pixelBytes = (depth + 7) / 8;
    // 15-bit true colour has no alpha; for grey and indexed pixels only a 16-bit depth with alpha
    // bits counts, and only grey uses it.
    const bool pixelAlpha = baseType == 2 ? depth == 32 || (depth == 16 && alphaBits > 0)
                                          : depth == 16 && alphaBits > 0;
    auto toRgba = [&](const std::uint8_t* p) -> Rgba {
        if (baseType == 2) {
            return fromBgr(p, pixelBytes, pixelAlpha);
        }
        if (baseType == 3) {
            // 16-bit grey is the grey byte followed by an alpha byte.
            const std::uint8_t alpha = pixelAlpha ? p[1] : std::uint8_t{255};
            return {p[0], p[0], p[0], alpha};
        }
        // Indexes are offset by the map origin: with origin 16 and 256 entries, index 16 is entry
        // 0, while 10 or 272 fall outside and give opaque black. The first test keeps index -
        // mapOrigin from wrapping.
        const unsigned index = pixelBytes == 2 ? le16({p, 2}, 0) : p[0];
        if (index < mapOrigin || index - mapOrigin >= palette.size()) {
            return {0, 0, 0, 255};
        }
        return palette[index - mapOrigin];
    };

    // Allocate only what the pixel data could cover, were it packed as tightly as it can be.
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    const std::uint64_t dataBytes = bytes.size() - (mapStart + mapBytes);
    // The tightest packing is a run packet of one count byte and one pixel standing for 128
    // pixels. The packet count is rounded up, so 5 bytes of 3-byte pixels give (5 + 3) / 4 = 2
    // packets, 256 pixels; plain data covers one pixel per pixelBytes.
    const std::uint64_t reachablePixels =
        rle ? (dataBytes + pixelBytes) / (1 + pixelBytes) * kLongestRun : dataBytes / pixelBytes;
    // dataCanFill weighs the bytes the whole image needs against those the data could reach, so a
    // file far too short for its size is refused before the allocation.
    if (!dataCanFill(std::uint64_t{pixelCount} * 4,
                     std::min<std::uint64_t>(reachablePixels, pixelCount) * 4)) {
        return invalid("the file holds far too little pixel data for " + std::to_string(width) +
                       " x " + std::to_string(height) + " pixels");
    }

    RasterImage image;
    image.width = width;
    image.height = height;
    image.stride = static_cast<std::size_t>(width) * 4;
    image.format = RasterImage::Format::Rgba32;
    // Opaque black is what every pixel the data never reaches keeps.
    image.bytes.assign(image.stride * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) {
        image.bytes[i] = 255;
    }

    // Pixels arrive as one stream in stored order; place() walks it onto the right rows and
    // columns so that run-length packets may cross scan lines.
    int storedRow = 0;
    int storedColumn = 0;
    std::uint8_t* rowStart = nullptr;
    auto startRow = [&] {
        // With bit 5 clear the first stored row is the bottom one: storedRow 0 of a 100-row image
        // lands on row 99.
        const int y = topDown ? storedRow : height - 1 - storedRow;
        rowStart = image.bytes.data() + static_cast<std::size_t>(y) * image.stride;
    };
    startRow();
    std::size_t placed = 0;
    auto place = [&](const Rgba& rgba) {
        const int x = rightToLeft ? width - 1 - storedColumn : storedColumn;
        std::uint8_t* out = rowStart + static_cast<std::size_t>(x) * 4;
        out[0] = rgba[0];
        out[1] = rgba[1];
        out[2] = rgba[2];
        out[3] = rgba[3];
        ++placed;
        if (++storedColumn == width) {
            storedColumn = 0;
            // After the last pixel storedRow equals height and rowStart is left alone, so no row
            // pointer past the buffer is formed; placed then equals pixelCount and the loops below
            // stop.
            if (++storedRow < height) {
                startRow();
            }
        }
    };

    std::size_t at = mapStart + mapBytes;
    const std::size_t end = bytes.size();
    if (!rle) {
        // at never passes end, so end - at is the bytes left; a partial last pixel is ignored.
        while (placed < pixelCount && end - at >= pixelBytes) {
            place(toRgba(bytes.data() + at));
            at += pixelBytes;
        }
    } else {
        while (placed < pixelCount && at < end) {
            const unsigned packet = bytes[at++];
            // The low seven bits are one less than the pixel count, 0 to 127 for 1 to 128 pixels;
            // the high bit marks one pixel repeated rather than that many literal pixels.
            std::size_t count = (packet & 0x7f) + 1u;
            // A packet reaching past the last pixel is cut to what is left, so place() runs at
            // most pixelCount times.
            if (count > pixelCount - placed) {
                count = pixelCount - placed;
            }
            if (packet & 0x80) {
                // A run packet whose pixel is cut short ends decoding.
                if (end - at < pixelBytes) {
                    break;
                }
                const Rgba rgba = toRgba(bytes.data() + at);
                at += pixelBytes;
                for (std::size_t i = 0; i < count; ++i) {
                    place(rgba);
                }
            } else {
                // A literal packet cut short places the pixels it has; the outer loop then finds
                // no data left.
                for (std::size_t i = 0; i < count && end - at >= pixelBytes; ++i) {
                    place(toRgba(bytes.data() + at));
                    at += pixelBytes;
                }
            }
        }
    }
    return image;
}

} // namespace lumetra
