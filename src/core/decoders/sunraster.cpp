/*
 * Reads a header of eight 32-bit big-endian words, checks it, then decodes the pixel rows one at a
 * time into a zeroed Rgba32 buffer whose alpha starts at 0xff. Each row is first gathered into a
 * padded row buffer, either copied straight from the data or expanded by a single SunRasterRle
 * that keeps its place from row to row. It is then converted pixel by pixel, through setPixel for
 * depths 1 and 8 or by reordering channels for 24 and 32. Decoding stops at the first row the data
 * cannot fill, leaving later rows opaque black. Only after all rows does it decide whether the
 * spare byte of 32-bit pixels was alpha.
 */
#include "core/decoders/sunraster.h"

#include "core/bytes/bigendian.h"
#include "core/decoders/decodelimits.h"
#include "core/decoders/sunrasterrle.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace lumetra {
namespace {

constexpr std::uint32_t magic = 0x59A66A95;
constexpr std::size_t headerSize = 32;

constexpr std::uint32_t typeByteEncoded = 2;
constexpr std::uint32_t typeRgb = 3;
constexpr std::uint32_t mapTypeRgb = 1;

// Word 0 is the magic, words 1 to 3 width, height and depth, words 5 to 7 type, map type and map
// length.
std::uint32_t headerWord(std::span<const std::uint8_t> bytes, std::size_t index) {
    return be32(bytes, 4 * index);
}

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a valid Sun raster image: " + why + "."};
}

} // namespace

Result<RasterImage> decodeSunRaster(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < headerSize || headerWord(bytes, 0) != magic) {
        return invalid("the header is missing");
    }
    const std::uint32_t width = headerWord(bytes, 1);
    const std::uint32_t height = headerWord(bytes, 2);
    const std::uint32_t depth = headerWord(bytes, 3);
    // Word 4, the data length, is 0 in old files and not needed: rows have a fixed size and
    // the byte encoding ends itself, so the data is read up to the end of the file.
    const std::uint32_t type = headerWord(bytes, 5);
    const std::uint32_t mapType = headerWord(bytes, 6);
    const std::uint32_t mapLength = headerWord(bytes, 7);

    if (width == 0 || height == 0) {
        return invalid("the image has no pixels");
    }
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        return Error{ENOTSUP,
                     "Sun raster images of depth " + std::to_string(depth) + " are not supported."};
    }
    // Types 0 to 3 pass; of these only 2 is run-length encoded, and only 3 stores channels in RGB
    // order, the others in BGR.
    if (type > typeRgb) {
        return Error{ENOTSUP,
                     "Sun raster images of type " + std::to_string(type) + " are not supported."};
    }
    if (mapType > 2) {
        return invalid("unknown colour map type");
    }
    // Both are below 2^32, so their product cannot wrap.
    if (std::uint64_t{width} * height > kMaxDecodedImageBytes / 4) {
        return Error{EFBIG, "The Sun raster image is too large: " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels."};
    }
    // The header is known to be whole here, so the subtraction cannot wrap; a map reaching past
    // the end of the file is refused before the subspan below.
    if (mapLength > bytes.size() - headerSize) {
        return invalid("the colour map is cut short");
    }
    const auto map = bytes.subspan(headerSize, mapLength);
    // A map of another type (raw) has no defined meaning; it is skipped.
    std::size_t mapEntries = 0;
    // The map is three planes of mapEntries bytes each, all reds, then all greens, then all blues,
    // and setPixel reads one byte from each plane; deeper images ignore the map.
    if (mapType == mapTypeRgb && depth <= 8) {
        if (mapLength % 3 != 0) {
            return invalid("the colour map is not a whole number of RGB entries");
        }
        mapEntries = mapLength / 3;
    }
    const auto data = bytes.subspan(headerSize + mapLength);

    // Rows are padded to a multiple of 16 bits.
    const std::size_t rowBytes = (std::size_t{width} * depth + 15) / 16 * 2;
    // Allocate only what the data could cover, were it packed as tightly as it can be.
    const std::uint64_t decodableBytes =
        type == typeByteEncoded ? (data.size() + 2) / 3 * SunRasterRle::longestRun : data.size();
    // Row size example: width 3 at depth 24 is 72 bits, rounded up to 80, so 10 bytes with one pad
    // byte; width 10 at depth 1 gives 2 bytes. For 10 bytes of encoded data, (10 + 2) / 3 = 4
    // groups of at most 256 bytes bound it at 1024 bytes.
    const std::uint64_t stride = std::uint64_t{width} * 4;
    // dataCanFill weighs the bytes the whole image needs against the bytes the rows the data could
    // reach would fill, so a file far too short for its declared size is refused before the large
    // allocation below.
    if (!dataCanFill(stride * height,
                     std::min<std::uint64_t>(decodableBytes / rowBytes, height) * stride)) {
        return invalid("the file holds far too little pixel data for " + std::to_string(width) +
                       " x " + std::to_string(height) + " pixels");
    }

    RasterImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.stride = std::size_t{width} * 4;
    image.format = RasterImage::Format::Rgba32;
    // Every pixel starts opaque black, and rows the data never reaches keep that.
    image.bytes.assign(image.stride * height, 0);
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) {
        image.bytes[i] = 0xff;
    }

    // Without a map the index is used as a grey level; with one, an index past the last entry
    // leaves the pixel opaque black.
    const auto setPixel = [&](std::uint8_t* out, std::uint8_t index) {
        if (mapEntries == 0) {
            std::memset(out, index, 3);
        } else if (index < mapEntries) {
            out[0] = map[index];
            out[1] = map[mapEntries + index];
            out[2] = map[2 * mapEntries + index];
        }
    };

    std::vector<std::uint8_t> row(rowBytes);
    SunRasterRle rle(data);
    bool anyAlpha = false;
    std::uint32_t rowsRead = 0;
    for (; rowsRead < height; ++rowsRead) {
        if (type == typeByteEncoded) {
            // A row the encoded data cannot finish is dropped whole, and decoding ends there.
            if (rle.expand(row) < rowBytes) {
                break;
            }
        } else {
            const std::size_t offset = std::size_t{rowsRead} * rowBytes;
            // Checked in two steps so that offset plus rowBytes is never formed past the data.
            if (data.size() < offset || data.size() - offset < rowBytes) {
                break;
            }
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), rowBytes, row.begin());
        }
        std::uint8_t* out = image.bytes.data() + rowsRead * image.stride;
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            switch (depth) {
            case 1: {
                // Bits are packed most significant first: pixel 0 is bit 7 of byte 0, pixel 9 is
                // bit 6 of byte 1.
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                // Without a map a set bit is black ink on white.
                setPixel(out, mapEntries == 0 ? (set ? 0x00 : 0xff) : (set ? 1 : 0));
                break;
            }
            case 8:
                setPixel(out, row[x]);
                break;
            case 24: {
                const std::uint8_t* in = &row[3 * x];
                out[0] = type == typeRgb ? in[0] : in[2];
                out[1] = in[1];
                out[2] = type == typeRgb ? in[2] : in[0];
                break;
            }
            default: {
                // 32-bit pixels store the spare byte first, then RGB for type 3 or BGR otherwise;
                // the spare byte goes to alpha for now.
                const std::uint8_t* in = &row[4 * x];
                out[0] = type == typeRgb ? in[1] : in[3];
                out[1] = in[2];
                out[2] = type == typeRgb ? in[3] : in[1];
                out[3] = in[0];
                anyAlpha |= in[0] != 0;
                break;
            }
            }
        }
    }
    // A spare byte that is 0 in every decoded pixel is taken as unused, so those rows are made
    // opaque again; rows past rowsRead are still 0xff.
    if (depth == 32 && !anyAlpha) {
        for (std::size_t i = 3; i < rowsRead * image.stride; i += 4) {
            image.bytes[i] = 0xff;
        }
    }
    return image;
}

} // namespace lumetra
