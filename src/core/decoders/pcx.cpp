/*
 * Decodes a PCX file into an opaque Rgba32 RasterImage. The header is sorted into one of three
 * pixel layouts, and the indexed layouts get a palette. The pixel data is weighed against the
 * image size before anything is allocated. A ScanLineReader over the bytes between the header and
 * any trailing palette then yields each scan line, with all planes back to back, and each line is
 * mapped to pixels until the data runs out.
 */
#include "core/decoders/pcx.h"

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

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 769; // 0x0C and 256 RGB triples
// A run is a count byte of 0xC0 + n and the byte to repeat, n at most 63.
constexpr std::uint64_t kLongestRun = 63;

using Rgba = std::array<std::uint8_t, 4>;

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a readable PCX image: " + why + "."};
}

// Rounds to the nearest integer, 127 being half of 254: 300 dpi gives 3000127 / 254 = 11811. A
// 16-bit dpi times 10000 stays below 2^32.
int perMetre(unsigned dpi) {
    return static_cast<int>((dpi * 10000u + 127u) / 254u);
}

// Versions 0 and 3 carry no palette of their own and mean the standard 16 EGA colours.
std::vector<Rgba> egaPalette() {
    // Bit 8 of the index adds 0x55 to every channel, and bits 4, 2 and 1 add 0xaa to red, green
    // and blue: index 12 gives 0xff, 0x55, 0x55.
    std::vector<Rgba> palette;
    for (unsigned i = 0; i < 16; ++i) {
        const std::uint8_t low = (i & 8) ? 0x55 : 0;
        auto level = [&](unsigned bit) {
            return static_cast<std::uint8_t>(((i & bit) ? 0xaa : 0) + low);
        };
        palette.push_back({level(4), level(2), level(1), 255});
    }
    palette[6][1] = 0x55; // brown, not dark yellow
    return palette;
}

// Hands out the decoded bytes of one scan line after another; a run may continue from one
// line into the next.
class ScanLineReader {
public:
    // The position and any unfinished run persist between calls, so one reader must serve all
    // lines in order.
    ScanLineReader(std::span<const std::uint8_t> data, bool rle) : m_data(data), m_rle(rle) {}

    // Fills line completely or returns false when the data ends first.
    bool read(std::vector<std::uint8_t>& line) {
        std::size_t filled = 0;
        while (filled < line.size()) {
            if (m_runLeft > 0) {
                const std::size_t n = std::min(m_runLeft, line.size() - filled);
                std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(filled), n, m_runValue);
                filled += n;
                m_runLeft -= n;
                continue;
            }
            if (m_at >= m_data.size()) {
                return false;
            }
            const std::uint8_t byte = m_data[m_at++];
            // With run-length coding, a byte with both top bits set is a count in its low six bits
            // followed by the value; a count of zero consumes both bytes and writes nothing.
            if (m_rle && (byte & 0xc0) == 0xc0) {
                if (m_at >= m_data.size()) {
                    return false;
                }
                m_runLeft = byte & 0x3f;
                m_runValue = m_data[m_at++];
            } else {
                line[filled++] = byte;
            }
        }
        return true;
    }

private:
    std::span<const std::uint8_t> m_data;
    bool m_rle;
    std::size_t m_at = 0;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
};

} // namespace

Result<RasterImage> decodePcx(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return invalid("the header is cut short");
    }
    const std::uint8_t* header = bytes.data();
    const unsigned version = header[1];
    const unsigned encoding = header[2];
    const unsigned bits = header[3];
    const unsigned xMin = le16(bytes, 4);
    const unsigned yMin = le16(bytes, 6);
    const unsigned xMax = le16(bytes, 8);
    const unsigned yMax = le16(bytes, 10);
    const unsigned planes = header[65];
    const std::size_t bytesPerLine = le16(bytes, 66);
    if (header[0] != 0x0a ||
        (version != 0 && version != 2 && version != 3 && version != 4 && version != 5)) {
        return invalid("unknown manufacturer or version");
    }
    if (encoding > 1) {
        return invalid("unknown encoding");
    }
    // Checked before subtracting, as the unsigned difference would wrap. Bounds are inclusive:
    // xMin 0 and xMax 639 give 640 columns.
    if (xMax < xMin || yMax < yMin) {
        return invalid("the image has no pixels");
    }
    const int width = static_cast<int>(xMax - xMin + 1);
    const int height = static_cast<int>(yMax - yMin + 1);
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 >
        kMaxDecodedImageBytes) {
        return Error{EFBIG, "The PCX image of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels is too large to show."};
    }
    // Planar: one bit from each of up to four planes forms the index. Packed: 2 or 4 bits per
    // pixel in one plane. Eight-bit: a palette index with one plane, else red, green, blue and an
    // optional alpha.
    const bool planarIndexed = bits == 1 && planes >= 1 && planes <= 4;
    const bool packedIndexed = (bits == 2 || bits == 4) && planes == 1;
    const bool eightBit = bits == 8 && (planes == 1 || planes == 3 || planes == 4);
    if (!planarIndexed && !packedIndexed && !eightBit) {
        return invalid(std::to_string(bits) + " bits in " + std::to_string(planes) +
                       " planes are not supported");
    }
    // Each plane's line must hold width * bits bits rounded up, 80 bytes for 640 one-bit pixels.
    // This keeps every index into line within its plane and makes lineBytes at least 1.
    if (bytesPerLine < (static_cast<std::size_t>(width) * bits + 7) / 8) {
        return invalid("the scan lines are shorter than the image is wide");
    }

    std::size_t dataEnd = bytes.size();
    std::vector<Rgba> palette;
    if (bits == 8 && planes == 1) {
        // The 256-colour palette is the last 769 bytes; without it the indexes are grey levels.
        if (bytes.size() >= kHeaderSize + kPaletteSize &&
            bytes[bytes.size() - kPaletteSize] == 0x0c) {
            dataEnd = bytes.size() - kPaletteSize;
            const std::uint8_t* p = bytes.data() + dataEnd + 1;
            for (unsigned i = 0; i < 256; ++i, p += 3) {
                palette.push_back({p[0], p[1], p[2], 255});
            }
        } else {
            for (unsigned i = 0; i < 256; ++i) {
                const auto level = static_cast<std::uint8_t>(i);
                palette.push_back({level, level, level, 255});
            }
        }
    } else if (bits * planes <= 4) {
        if (version == 0 || version == 3) {
            palette = egaPalette();
        } else {
            for (unsigned i = 0; i < 16; ++i) {
                const std::uint8_t* p = header + 16 + 3 * i;
                palette.push_back({p[0], p[1], p[2], 255});
            }
        }
        // The header palette gives monochrome its two colours, as netpbm reads it; many writers
        // (Pillow among them) leave it empty, which means black and white.
        const Rgba black = {0, 0, 0, 255};
        // Monochrome: versions 0 and 3, or a header whose first two entries are both black, get
        // black for 0 and white for 1.
        if (bits * planes == 1 &&
            (version == 0 || version == 3 || (palette[0] == black && palette[1] == black))) {
            palette[0] = {0, 0, 0, 255};
            palette[1] = {255, 255, 255, 255};
        }
    }

    // Allocate only what the pixel data could cover, were it packed as tightly as it can be.
    const std::size_t lineBytes = bytesPerLine * planes;
    const std::uint64_t dataBytes = dataEnd - kHeaderSize;
    // Each two-byte run yields at most 63 bytes, so 1000 run-length bytes decode to at most 500 *
    // 63 = 31500; raw data decodes byte for byte.
    const std::uint64_t decodableBytes =
        encoding == 1 ? (dataBytes + 1) / 2 * kLongestRun : dataBytes;
    const std::uint64_t stride = static_cast<std::uint64_t>(width) * 4;
    // The second size is what the most complete lines the data could give, capped at the height,
    // would fill; dataCanFill weighs it against the whole image.
    if (!dataCanFill(stride * static_cast<std::uint64_t>(height),
                     std::min<std::uint64_t>(decodableBytes / lineBytes, height) * stride)) {
        return invalid("the file holds far too little pixel data for " + std::to_string(width) +
                       " x " + std::to_string(height) + " pixels");
    }

    RasterImage image;
    image.width = width;
    image.height = height;
    image.stride = static_cast<std::size_t>(stride);
    image.format = RasterImage::Format::Rgba32;
    image.xppm = perMetre(le16(bytes, 12));
    image.yppm = perMetre(le16(bytes, 14));
    // Opaque black: rows the data never completes keep it, since the loop stops at the first line
    // the reader cannot fill.
    image.bytes.assign(image.stride * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) {
        image.bytes[i] = 255;
    }

    ScanLineReader reader(bytes.subspan(kHeaderSize, dataEnd - kHeaderSize), encoding == 1);
    std::vector<std::uint8_t> line(lineBytes);
    for (int y = 0; y < height && reader.read(line); ++y) {
        std::uint8_t* out = image.bytes.data() + static_cast<std::size_t>(y) * image.stride;
        for (int x = 0; x < width; ++x, out += 4) {
            const auto column = static_cast<std::size_t>(x);
            Rgba rgba{0, 0, 0, 255};
            if (planarIndexed) {
                unsigned index = 0;
                for (unsigned plane = 0; plane < planes; ++plane) {
                    // Most significant bit first, with plane p giving bit p of the index: column
                    // 10 reads byte 1 of each plane shifted right by 5.
                    const unsigned bit =
                        (line[plane * bytesPerLine + column / 8] >> (7 - column % 8)) & 1;
                    index |= bit << plane;
                }
                rgba = palette[index];
            } else if (packedIndexed) {
                const std::size_t bitAt = column * bits;
                // The leftmost pixel sits in the high bits: with 2 bits, column 5 starts at bit
                // 10, so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
                const unsigned shift = 8 - bits - static_cast<unsigned>(bitAt % 8);
                rgba = palette[(line[bitAt / 8] >> shift) & ((1u << bits) - 1)];
            } else if (planes == 1) {
                rgba = palette[line[column]];
            } else {
                for (unsigned plane = 0; plane < planes; ++plane) {
                    rgba[plane] = line[plane * bytesPerLine + column];
                }
            }
            std::copy(rgba.begin(), rgba.end(), out);
        }
    }
    return image;
}

} // namespace lumetra
