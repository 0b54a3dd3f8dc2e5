/*
 * Decodes a device-independent bitmap (a header with optional colour masks and a colour table,
 * followed by pixel bits) into a QImage plus a flag telling whether rows are stored bottom-up.
 * readHeader parses either the 12-byte core header or an info header of 40 bytes or more, works
 * out where the masks and colour table lie, and rejects empty or oversized pictures. decode then
 * sends uncompressed and bitfield data to the decoder here, and run-length, JPEG and PNG data to
 * Qt's image readers. decodePacked splits a header and bits stored back to back and passes them
 * on. Every path refuses pictures of more than MaxPixels pixels.
 */
#include "loaders/metafiledib.h"

#include "core/decoders/metafilerecords.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <vector>

using lumetra::RecordParams;

namespace MetafileDib {
namespace {

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiJpeg = 4;
constexpr std::uint32_t BiPng = 5;
constexpr std::uint32_t BiAlphaBitfields = 6;

struct Header {
    std::uint32_t size = 0;
    // Widths and heights are 64-bit so their product, compared with MaxPixels, cannot overflow.
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    std::vector<QRgb> colours;
    // Bytes of header, masks and colour table.
    std::size_t infoSize = 0;
};

bool readHeader(const RecordParams& info, Header& header) {
    header.size = info.u32(0);
    // Core headers store colour entries as three bytes, info headers as four.
    std::size_t entrySize = 4;
    std::uint32_t coloursUsed = 0;
    if (header.size == 12) {
        header.width = info.u16(4);
        // A negative height means rows are stored top-down.
        header.height = info.i16(6);
        header.bitCount = info.u16(10);
        entrySize = 3;
    } else if (header.size >= 40) {
        header.width = info.i32(4);
        header.height = info.i32(8);
        header.bitCount = info.u16(14);
        header.compression = info.u32(16);
        coloursUsed = info.u32(32);
    } else {
        return false;
    }
    std::size_t offset = header.size;
    if (header.compression == BiBitfields || header.compression == BiAlphaBitfields) {
        const int count = header.compression == BiAlphaBitfields ? 4 : 3;
        // Version 4 and 5 headers hold the masks themselves.
        const std::size_t at = header.size >= 52 ? 40 : offset;
        for (int i = 0; i < count; ++i)
            header.masks[i] = info.u32(at + std::size_t(i) * 4);
        if (header.size < 52)
            offset += std::size_t(count) * 4;
    }
    std::size_t colours = coloursUsed;
    // A colour count of zero, or more than the bit depth can index, means the full table: 256
    // entries at 8 bits, 16 at 4. Deeper pixels have no table, and at most 256 entries are read.
    if (header.bitCount <= 8 && (colours == 0 || colours > (1u << header.bitCount)))
        colours = std::size_t{1} << header.bitCount;
    if (header.bitCount > 8)
        colours = 0;
    colours = std::min<std::size_t>(colours, 256);
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = offset + i * entrySize;
        // Entries are stored blue, green, red.
        header.colours.push_back(qRgb(info.u8(at + 2), info.u8(at + 1), info.u8(at)));
    }
    header.infoSize = offset + colours * entrySize;
    // Fails on a width of zero or less, a zero height, params reporting themselves short, or more
    // than MaxPixels pixels.
    return header.width > 0 && header.height != 0 && !info.isShort() &&
           header.width * std::abs(header.height) <= MaxPixels;
}

int shiftOf(std::uint32_t mask) {
    return mask ? std::countr_zero(mask) : 0;
}

int scaleChannel(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask)
        return 0;
    const std::uint32_t value = (pixel & mask) >> shiftOf(mask);
    // top is the mask's largest value, so channels scale to 0..255. For mask 0x7C00 the shift is
    // 10 and top is 31, so a value of 16 becomes 16*255/31, which is 131.
    const std::uint32_t top = mask >> shiftOf(mask);
    return int(value * 255 / top);
}

Bitmap decodeUncompressed(const Header& header, std::span<const std::uint8_t> bits,
                          bool keepAlpha) {
    const int width = int(header.width);
    const int height = int(std::abs(header.height));
    const int bpp = header.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    std::uint32_t masks[4] = {header.masks[0], header.masks[1], header.masks[2], header.masks[3]};
    const bool fields = header.compression == BiBitfields || header.compression == BiAlphaBitfields;
    // Without explicit masks, 16-bit pixels are 5-5-5, and 32-bit pixels are 8-8-8 with alpha
    // taken from the top byte only when keepAlpha is set.
    if (!fields && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (!fields && bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
        masks[3] = keepAlpha ? 0xFF000000u : 0;
    }
    // Rows are padded to a multiple of four bytes: three 24-bit pixels take 72 bits, rounded up to
    // 96, which is 12 bytes.
    const std::size_t stride = (std::size_t(width) * std::size_t(bpp) + 31) / 32 * 4;
    Bitmap bitmap;
    bitmap.bottomUp = header.height > 0;
    bitmap.image = QImage(width, height,
                          masks[3] ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bitmap.image.isNull())
        return {};
    // Rows missing from short data stay white.
    bitmap.image.fill(Qt::white);
    const auto colour = [&](std::uint32_t index) {
        // Indices beyond the colour table give black.
        return index < header.colours.size() ? header.colours[index] : qRgb(0, 0, 0);
    };
    for (int row = 0; row < height; ++row) {
        const std::size_t start = std::size_t(row) * stride;
        if (start + stride > bits.size())
            break;
        const std::uint8_t* in = bits.data() + start;
        auto* out = reinterpret_cast<QRgb*>(
            bitmap.image.scanLine(bitmap.bottomUp ? height - 1 - row : row));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                // Pixels are packed from the most significant bits, so at 4 bits the high nibble
                // is the left pixel.
                out[x] = colour((in[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                out[x] = colour((in[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                break;
            case 8:
                out[x] = colour(in[x]);
                break;
            case 24:
                // Three bytes per pixel: blue, green, red.
                out[x] = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
                break;
            default: {
                // 16- and 32-bit pixels are read little-endian.
                const std::uint32_t pixel =
                    bpp == 16 ? std::uint32_t(in[x * 2] | in[x * 2 + 1] << 8)
                              : std::uint32_t(in[x * 4]) | std::uint32_t(in[x * 4 + 1]) << 8 |
                                    std::uint32_t(in[x * 4 + 2]) << 16 |
                                    std::uint32_t(in[x * 4 + 3]) << 24;
                const int alpha = masks[3] ? scaleChannel(pixel, masks[3]) : 255;
                // Colour channels are capped at alpha so the premultiplied format gets valid
                // values.
                out[x] = qRgba(std::min(alpha, scaleChannel(pixel, masks[0])),
                               std::min(alpha, scaleChannel(pixel, masks[1])),
                               std::min(alpha, scaleChannel(pixel, masks[2])), alpha);
            }
            }
        }
    }
    return bitmap;
}

// Run-length and embedded JPEG or PNG pictures go through Qt's readers.
Bitmap decodeThroughQt(const Header& header, std::span<const std::uint8_t> info,
                       std::span<const std::uint8_t> bits) {
    Bitmap bitmap;
    bitmap.bottomUp = header.height > 0;
    const QByteArray data(reinterpret_cast<const char*>(bits.data()), qsizetype(bits.size()));
    if (header.compression == BiJpeg || header.compression == BiPng) {
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer, header.compression == BiJpeg ? "jpeg" : "png");
        const QSize size = reader.size();
        // The size is checked before decoding, so an oversized picture is never read.
        if (!size.isValid() || std::int64_t(size.width()) * size.height() > MaxPixels)
            return {};
        bitmap.image = reader.read();
        // JPEG and PNG rows are already top-down.
        bitmap.bottomUp = false;
    } else {
        // A run of 255 pixels costs two bytes.
        if (header.width * std::abs(header.height) > std::int64_t(bits.size() + 2) * 128 + 1024)
            return {};
        // The run-length data is wrapped in a BMP file: "BM", the file size, four reserved zero
        // bytes and the offset of the bits, each little-endian, then the header as given. With a
        // 40-byte header and 256 four-byte colours, infoSize is 1064 and the bits start at 1078.
        QByteArray file("BM");
        const std::uint32_t offset = 14 + std::uint32_t(header.infoSize);
        const std::uint32_t size = offset + std::uint32_t(bits.size());
        for (std::uint32_t value : {size, 0u, offset})
            for (int i = 0; i < 4; ++i)
                file.append(char((value >> (8 * i)) & 0xFF));
        file.append(reinterpret_cast<const char*>(info.data()), qsizetype(header.infoSize));
        file.append(data);
        bitmap.image = QImage::fromData(file, "BMP");
    }
    // The decoded picture is held to MaxPixels as well.
    if (!bitmap.image.isNull() &&
        std::int64_t(bitmap.image.width()) * bitmap.image.height() > MaxPixels)
        return {};
    return bitmap;
}

} // namespace

Bitmap decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
              bool keepAlpha) {
    const RecordParams params(info);
    Header header;
    // The header, masks and colour table must fit within info.
    if (!readHeader(params, header) || header.infoSize > info.size())
        return {};
    switch (header.compression) {
    case BiRgb:
    case BiBitfields:
    case BiAlphaBitfields:
        return decodeUncompressed(header, bits, keepAlpha);
    case BiRle8:
    case BiRle4:
    case BiJpeg:
    case BiPng:
        return decodeThroughQt(header, info, bits);
    // Other compressions decode to an empty bitmap.
    default:
        return {};
    }
}

Bitmap decodePacked(std::span<const std::uint8_t> packed) {
    const RecordParams params(packed);
    Header header;
    if (!readHeader(params, header) || header.infoSize > packed.size())
        return {};
    // The bits start right after the header, masks and colour table.
    return decode(packed.first(header.infoSize), packed.subspan(header.infoSize));
}

} // namespace MetafileDib
