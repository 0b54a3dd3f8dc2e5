/*
 * Decodes a TIFF page whose samples libtiff hands back as plain integers into a 4-byte-per-pixel
 * RGBA buffer. readTiffSamples fills the image with opaque black and builds a SampleConverter,
 * which holds the scaling tables and any palette. readStrips or readTiles then decodes each block
 * into one reused buffer and passes its rows to the converter, together with the block's place in
 * the image. With separate planes each pass writes only its own channel of the shared image, so
 * all the passes together complete each pixel. Premultiplied alpha is undone only after every
 * block has been read.
 */
#include "core/decoders/tiffsamples.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace lumetra {

namespace {

// Sample values of `bits` bits scaled to 8 bits, v * 255 / (2^bits - 1) rounded down, as
// ImageMagick scales them; reversed for min-is-white.
std::vector<std::uint8_t> scaleTable(int bits, bool reversed) {
    // The table has one entry per possible sample, so any value masked to `bits` bits is a valid
    // index. For example, with 3 bits, largest is 7 and value 3 maps to 765 / 7 = 109. With at
    // most 16 bits the product stays below 65535 * 255, which fits in 32 bits.
    const std::uint32_t largest = (std::uint32_t{1} << bits) - 1;
    std::vector<std::uint8_t> table(largest + 1);
    for (std::uint32_t value = 0; value <= largest; ++value)
        table[value] =
            static_cast<std::uint8_t>((reversed ? largest - value : value) * 255 / largest);
    return table;
}

// Alpha values scaled to 8 bits rounded up, so that their transparency, as ImageMagick scales
// it, is rounded down.
std::vector<std::uint8_t> alphaTable(int bits) {
    // 255 minus the reversed scale gives the ceiling of v * 255 / largest. With 3 bits and v = 3,
    // the reversed entry is 4 * 255 / 7 = 145, so alpha is 110, whereas plain scaling would give
    // 109.
    std::vector<std::uint8_t> table = scaleTable(bits, true);
    for (std::uint8_t& value : table)
        value = static_cast<std::uint8_t>(255 - value);
    return table;
}

// The colour map as 8-bit RGB. Maps are 16-bit, but some writers store 8-bit values in them;
// a map without a value above 255 is taken as one of those, as libtiff and ImageMagick do.
std::vector<std::array<std::uint8_t, 3>> paletteOf(TIFF* tif, int bits) {
    // When the page has no colour map, an empty palette comes back, and ready() then refuses the
    // page.
    const std::uint16_t* maps[3] = {};
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &maps[0], &maps[1], &maps[2]))
        return {};
    const std::size_t count = std::size_t{1} << bits;
    // A single value above 255 in any of the three channels makes every entry count as 16-bit. In
    // that case 65535 maps to 255 and 32768 maps to 127; otherwise values are used as they are.
    bool wide = false;
    for (const std::uint16_t* map : maps)
        wide = wide || std::any_of(map, map + count, [](std::uint16_t v) { return v > 255; });
    // The palette has exactly 2^bits entries, matching every index sampleAt can return.
    std::vector<std::array<std::uint8_t, 3>> palette(count);
    for (std::size_t index = 0; index < count; ++index) {
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t value = maps[channel][index];
            palette[index][channel] = static_cast<std::uint8_t>(wide ? value * 255 / 65535 : value);
        }
    }
    return palette;
}

// Sample `index` of a row of packed samples: most significant bits first, 16-bit samples
// already in the machine's byte order (libtiff swaps them).
std::uint32_t sampleAt(const std::uint8_t* row, std::size_t rowBytes, std::size_t index, int bits) {
    // Byte-aligned depths are read directly; every other depth from 1 to 15 bits goes through the
    // bit window below.
    if (bits == 8)
        return row[index];
    if (bits == 16) {
        std::uint16_t value = 0;
        std::memcpy(&value, row + index * 2, sizeof value);
        return value;
    }
    const std::size_t bit = index * static_cast<std::size_t>(bits);
    const std::size_t first = bit / 8;
    // Three bytes always hold the sample: its start bit is at most 7 into the first byte, and it
    // is at most 15 bits long, so it ends by bit 22. Bytes past rowBytes read as zero, so the last
    // samples of a row never read beyond it.
    std::uint32_t window = 0;
    for (std::size_t byte = first; byte < first + 3; ++byte)
        window = window << 8 | (byte < rowBytes ? row[byte] : 0);
    // For example, with 4 bits and index 3 the sample starts at bit 12 in byte 1; shift = 24 - 4 -
    // 4 = 16 selects the low half of that byte.
    const int shift = 24 - static_cast<int>(bit % 8) - bits;
    return (window >> shift) & ((std::uint32_t{1} << bits) - 1);
}

// Turns rows of samples into RGBA pixels of the page.
class SampleConverter {
public:
    // The converter keeps references to the layout and the image, so it must not outlive either.
    // Both tables are built once per page.
    SampleConverter(TIFF* tif, const TiffLayout& layout, RasterImage& image)
        : m_layout(layout), m_image(image),
          m_scale(scaleTable(layout.bitsPerSample, layout.photometric == PHOTOMETRIC_MINISWHITE)),
          m_alphaScale(alphaTable(layout.bitsPerSample)) {
        if (layout.photometric == PHOTOMETRIC_PALETTE)
            m_palette = paletteOf(tif, layout.bitsPerSample);
    }

    // This is false only for a palette page that has no colour map.
    bool ready() const { return m_layout.photometric != PHOTOMETRIC_PALETTE || !m_palette.empty(); }

    // Rows of a strip or tile: `rows` rows of `rowBytes` bytes from `data`, each holding
    // `samples` samples per pixel, from sample `firstSample` on, for the pixels from column
    // `x` and row `y` on, `columns` of them.
    void convert(const std::uint8_t* data, std::size_t rowBytes, std::uint32_t rows,
                 std::uint32_t x, std::uint32_t y, std::uint32_t columns, int samples,
                 int firstSample) {
        for (std::uint32_t row = 0; row < rows; ++row) {
            const std::uint8_t* source = data + row * rowBytes;
            // The destination is addressed from the block's origin, so the caller must limit rows
            // and columns to the page.
            std::uint8_t* pixel = m_image.bytes.data() + (y + row) * m_image.stride + x * 4;
            // The fast path needs all samples interleaved from sample 0. Planar reading passes one
            // sample per call, so it always takes convertAny.
            if (m_layout.bitsPerSample == 8 && m_layout.photometric == PHOTOMETRIC_RGB &&
                samples >= 3 && firstSample == 0)
                convertRgb8(source, pixel, columns, samples);
            else
                convertAny(source, rowBytes, pixel, columns, samples, firstSample);
        }
    }

private:
    // The common case, kept free of per-sample decisions.
    void convertRgb8(const std::uint8_t* source, std::uint8_t* pixel, std::uint32_t columns,
                     int samples) const {
        // Here only a fourth sample is treated as alpha. Any further samples are stepped over
        // through `samples`.
        const bool alpha = m_layout.alphaSample == 3;
        for (std::uint32_t column = 0; column < columns; ++column, source += samples) {
            *pixel++ = source[0];
            *pixel++ = source[1];
            *pixel++ = source[2];
            *pixel++ = alpha ? source[3] : 0xFF;
        }
    }

    void convertAny(const std::uint8_t* source, std::size_t rowBytes, std::uint8_t* pixel,
                    std::uint32_t columns, int samples, int firstSample) const {
        const int bits = m_layout.bitsPerSample;
        const int colourSamples = colourSamplesOf(m_layout.photometric);
        // index runs across the whole row of samples. When one plane is read at a time, samples is
        // 1, so index equals the column.
        std::size_t index = 0;
        for (std::uint32_t column = 0; column < columns; ++column, pixel += 4) {
            // Sample numbers start at firstSample, so in plane p the single sample is p. It is
            // then compared with alphaSample and used as channel p.
            for (int sample = firstSample; sample < firstSample + samples; ++sample, ++index) {
                if (sample == m_layout.alphaSample) {
                    pixel[3] = m_alphaScale[sampleAt(source, rowBytes, index, bits)];
                } else if (sample >= colourSamples) {
                    // The loop increment still advances index, so the samples after an extra one
                    // stay aligned.
                    continue;
                } else if (!m_palette.empty()) {
                    const auto& colour = m_palette[sampleAt(source, rowBytes, index, bits)];
                    std::copy(colour.begin(), colour.end(), pixel);
                } else if (colourSamples == 1) {
                    const std::uint8_t grey = m_scale[sampleAt(source, rowBytes, index, bits)];
                    pixel[0] = pixel[1] = pixel[2] = grey;
                } else {
                    pixel[sample] = m_scale[sampleAt(source, rowBytes, index, bits)];
                }
            }
        }
    }

    // Both references belong to readTiffSamples, which outlives the converter.
    const TiffLayout& m_layout;
    RasterImage& m_image;
    std::vector<std::uint8_t> m_scale;
    std::vector<std::uint8_t> m_alphaScale;
    std::vector<std::array<std::uint8_t, 3>> m_palette;
};

// The samples of the page are read in this many planes, each holding `samples` of them.
struct Planes {
    int count = 1;
    int samples = 1;
};

// Contiguous pages form a single plane that holds all samples. Separate pages use one plane per
// needed sample; for example, RGB with alpha at 3 and another extra at 4 gives 4 planes.
Planes planesOf(const TiffLayout& layout) {
    if (layout.planar != PLANARCONFIG_SEPARATE)
        return {1, layout.samplesPerPixel};
    // Planes after the colours and alpha are not needed.
    const int needed = std::max(colourSamplesOf(layout.photometric), layout.alphaSample + 1);
    return {std::min<int>(needed, layout.samplesPerPixel), 1};
}

struct Blocks {
    int read = 0;
    int failed = 0;
};

Blocks readStrips(TIFF* tif, const TiffLayout& layout, std::uint64_t maxBlockBytes,
                  SampleConverter& converter) {
    const Planes planes = planesOf(layout);
    std::uint32_t rowsPerStrip = 0;
    // The clamp keeps strip counts sane when the tag is zero or larger than the page.
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, layout.height);
    // With separate planes this is the size of one row of a single sample.
    const std::uint64_t rowBytes = TIFFScanlineSize64(tif);
    const std::uint64_t stripBytes = TIFFStripSize64(tif);
    Blocks blocks;
    // Returning with no blocks read makes readTiffSamples report the page as an error.
    if (rowBytes == 0 || stripBytes < rowBytes || stripBytes > maxBlockBytes)
        return blocks;
    // This is a ceiling division: 100 rows at 32 rows per strip gives 99 / 32 + 1 = 4 strips.
    const std::uint32_t stripsPerPlane = (layout.height - 1) / rowsPerStrip + 1;
    std::vector<std::uint8_t> buffer(stripBytes);
    for (int plane = 0; plane < planes.count; ++plane) {
        for (std::uint32_t index = 0; index < stripsPerPlane; ++index) {
            // Strips are numbered plane after plane, so with 4 strips per plane, plane 2 strip 1
            // is strip 9.
            const auto strip = static_cast<std::uint32_t>(plane) * stripsPerPlane + index;
            const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer.data(),
                                                      static_cast<tmsize_t>(buffer.size()));
            // The rows of a failed strip keep whatever they already hold: opaque black, or
            // channels written by earlier planes.
            if (got <= 0) {
                ++blocks.failed;
                continue;
            }
            ++blocks.read;
            const std::uint32_t top = index * rowsPerStrip;
            // The rows are limited by the bytes actually decoded, the strip height and the rows
            // left. The last strip of that 100-row page starts at row 96 and has 4 rows.
            const auto rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                {static_cast<std::uint64_t>(got) / rowBytes, rowsPerStrip, layout.height - top}));
            // When a plane holds one sample, its index tells the converter which sample it is.
            converter.convert(buffer.data(), rowBytes, rows, 0, top, layout.width, planes.samples,
                              planes.samples == 1 ? plane : 0);
        }
    }
    return blocks;
}

Blocks readTiles(TIFF* tif, const TiffLayout& layout, std::uint64_t maxBlockBytes,
                 SampleConverter& converter) {
    const Planes planes = planesOf(layout);
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    // A missing tag leaves 0, which the guard below rejects.
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    const std::uint64_t rowBytes = TIFFTileRowSize64(tif);
    const std::uint64_t tileBytes = TIFFTileSize64(tif);
    Blocks blocks;
    if (tileWidth == 0 || tileHeight == 0 || rowBytes == 0 || tileBytes < rowBytes ||
        tileBytes > maxBlockBytes)
        return blocks;
    std::vector<std::uint8_t> buffer(tileBytes);
    for (int plane = 0; plane < planes.count; ++plane) {
        for (std::uint32_t top = 0; top < layout.height;
             top += std::min(tileHeight, layout.height - top)) {
            for (std::uint32_t left = 0; left < layout.width;
                 left += std::min(tileWidth, layout.width - left)) {
                // libtiff maps the tile's top-left pixel and the plane to the tile number.
                const std::uint32_t tile =
                    TIFFComputeTile(tif, left, top, 0, static_cast<std::uint16_t>(plane));
                const tmsize_t got = TIFFReadEncodedTile(tif, tile, buffer.data(),
                                                         static_cast<tmsize_t>(buffer.size()));
                if (got <= 0) {
                    ++blocks.failed;
                    continue;
                }
                ++blocks.read;
                const auto rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                    {static_cast<std::uint64_t>(got) / rowBytes, tileHeight, layout.height - top}));
                // Tiles at the right edge are clipped to the page. Their rows are still rowBytes
                // long, and convert uses that length to step between rows.
                converter.convert(buffer.data(), rowBytes, rows, left, top,
                                  std::min(tileWidth, layout.width - left), planes.samples,
                                  planes.samples == 1 ? plane : 0);
            }
        }
    }
    return blocks;
}

} // namespace

bool readsTiffSamples(const TiffLayout& layout) {
    const int colourSamples = colourSamplesOf(layout.photometric);
    // A photometric for which colourSamplesOf gives no positive count is refused, as is a page
    // with fewer samples than its colours need.
    return colourSamples > 0 && layout.samplesPerPixel >= colourSamples &&
           layout.bitsPerSample >= 1 && layout.bitsPerSample <= 16 && layout.depth == 1 &&
           (layout.sampleFormat == SAMPLEFORMAT_UINT || layout.sampleFormat == SAMPLEFORMAT_VOID) &&
           (layout.planar == PLANARCONFIG_CONTIG || layout.planar == PLANARCONFIG_SEPARATE) &&
           layout.compression != COMPRESSION_OJPEG;
}

void undoPremultipliedAlpha(RasterImage& image) {
    // Fully opaque pixels are skipped. Any other value is divided out with rounding and capped at
    // 255; alpha 0 gives black.
    for (std::size_t at = 0; at + 3 < image.bytes.size(); at += 4) {
        std::uint8_t* pixel = image.bytes.data() + at;
        const std::uint32_t alpha = pixel[3];
        if (alpha == 0xFF)
            continue;
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t straight =
                alpha == 0 ? 0 : (pixel[channel] * 255 + alpha / 2) / alpha;
            pixel[channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(straight, 255));
        }
    }
}

Result<RasterImage> readTiffSamples(TIFF* tif, const TiffLayout& layout,
                                    std::uint64_t maxBlockBytes, const TiffMessages& messages) {
    RasterImage image;
    image.width = static_cast<int>(layout.width);
    image.height = static_cast<int>(layout.height);
    image.stride = std::size_t{layout.width} * 4;
    image.format = RasterImage::Format::Rgba32;
    SampleConverter converter(tif, layout, image);
    // The colour map is checked before the page's bytes are allocated.
    if (!converter.ready())
        return Error{EINVAL, messages.explain("The palette picture has no colour map")};
    image.bytes.resize(image.stride * layout.height);
    // Every alpha byte starts at 255, so pages without alpha, and blocks that fail, come out
    // opaque.
    for (std::size_t at = 3; at < image.bytes.size(); at += 4)
        image.bytes[at] = 0xFF;
    const Blocks blocks = layout.tiled ? readTiles(tif, layout, maxBlockBytes, converter)
                                       : readStrips(tif, layout, maxBlockBytes, converter);
    // Failing some blocks is tolerated; failing all of them is an error.
    if (blocks.read == 0)
        return Error{EINVAL, messages.explain("Cannot decode the picture")};
    // This runs last because with separate planes the alpha plane may arrive after the colour
    // planes.
    if (layout.alphaSample >= 0 && layout.associatedAlpha)
        undoPremultipliedAlpha(image);
    return image;
}

} // namespace lumetra
