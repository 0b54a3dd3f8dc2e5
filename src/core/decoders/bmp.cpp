#include "core/decoders/bmp.h"

#include "core/bytes/littleendian.h"
#include "core/decoders/decodelimits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <string>

namespace lumetra {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2HeaderSize = 64;

enum Compression : std::uint32_t { Plain = 0, BitFields = 3, AlphaBitFields = 6 };

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a readable BMP image: " + why + "."};
}

// One channel's mask: where its bits start and how many it spans.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0),
          m_width(mask ? 32 - std::countl_zero(mask) - m_shift : 0) {}

    bool present() const { return m_width > 0; }

    // The high bits repeated into the low ones: 5-bit 31 is 255, 16 is 132.
    std::uint8_t expand(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & m_mask) >> m_shift;
        if (m_width >= 8) {
            return static_cast<std::uint8_t>(value >> (m_width - 8));
        }
        std::uint32_t repeated = 0;
        int filled = 0;
        while (filled < 8) {
            repeated = (repeated << m_width) | value;
            filled += m_width;
        }
        return static_cast<std::uint8_t>(repeated >> (filled - 8));
    }

private:
    std::uint32_t m_mask = 0;
    int m_shift = 0;
    int m_width = 0;
};

struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    unsigned bits = 0;
    std::array<Channel, 4> channels; // red, green, blue, alpha
    std::size_t paletteAt = 0;
    std::size_t paletteEntrySize = 4;
    unsigned paletteEntries = 0;
    std::size_t pixelsAt = 0;
    int xppm = 0;
    int yppm = 0;
};

// The masks of a bit-field bitmap follow a 40-byte header and sit inside the larger ones.
Result<std::size_t> readMasks(std::span<const std::uint8_t> bytes, std::uint32_t infoSize,
                              std::uint32_t compression, Layout& layout) {
    const std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    const std::size_t count = infoSize >= 56 || compression == AlphaBitFields ? 4 : 3;
    const std::size_t trailing = infoSize == kInfoHeaderSize ? count * 4 : 0;
    if (bytes.size() < masksAt + count * 4) {
        return invalid("the bit-field masks are cut short");
    }
    for (std::size_t i = 0; i < count; ++i) {
        layout.channels[i] = Channel(le32(bytes, masksAt + 4 * i));
    }
    return trailing;
}

void setDefaultMasks(Layout& layout) {
    if (layout.bits == 16) {
        layout.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel()};
    } else {
        layout.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF), Channel()};
    }
}

Result<Layout> readLayout(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        return invalid("no bitmap signature");
    }
    const std::uint32_t infoSize = le32(bytes, kFileHeaderSize);
    const bool core = infoSize == kCoreHeaderSize;
    if (infoSize < kCoreHeaderSize || (!core && infoSize < kInfoHeaderSize) ||
        bytes.size() < kFileHeaderSize + std::min<std::uint32_t>(infoSize, kInfoHeaderSize)) {
        return invalid("the header is cut short or of unknown size");
    }
    Layout layout;
    std::int64_t height = 0;
    std::uint32_t compression = Plain;
    const std::size_t at = kFileHeaderSize + 4;
    if (core) {
        layout.width = static_cast<int>(le16(bytes, at));
        height = le16(bytes, at + 2);
        layout.bits = le16(bytes, at + 6);
        layout.paletteEntrySize = 3;
    } else {
        layout.width = static_cast<std::int32_t>(le32(bytes, at));
        height = static_cast<std::int32_t>(le32(bytes, at + 4));
        layout.bits = le16(bytes, at + 10);
        compression = le32(bytes, at + 12);
        layout.xppm = std::max(static_cast<std::int32_t>(le32(bytes, at + 20)), 0);
        layout.yppm = std::max(static_cast<std::int32_t>(le32(bytes, at + 24)), 0);
        layout.paletteEntries = le32(bytes, at + 28);
    }
    layout.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (layout.width <= 0 || height <= 0 || height > INT32_MAX) {
        return invalid("the picture has no pixels");
    }
    layout.height = static_cast<int>(height);
    if (std::uint64_t(layout.width) * std::uint64_t(layout.height) * 4 > kMaxDecodedImageBytes) {
        return Error{EFBIG, "The BMP image is too large: " + std::to_string(layout.width) + " x " +
                                std::to_string(layout.height) + " pixels."};
    }

    // OS/2 2.x numbers its compressions differently; only plain pixels are read here.
    const bool bitFields = compression == BitFields || compression == AlphaBitFields;
    const bool known = compression == Plain || (bitFields && infoSize != kOs2HeaderSize &&
                                                (layout.bits == 16 || layout.bits == 32));
    const bool depthKnown = layout.bits == 1 || layout.bits == 4 || layout.bits == 8 ||
                            layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
    if (!known || !depthKnown || (core && layout.bits > 24)) {
        return Error{ENOTSUP, "Compressed or unusual BMP layout."};
    }

    std::size_t afterHeader = kFileHeaderSize + infoSize;
    if (bitFields) {
        const auto trailing = readMasks(bytes, infoSize, compression, layout);
        if (!trailing) {
            return trailing.error();
        }
        afterHeader += *trailing;
    } else if (layout.bits == 16 || layout.bits == 32) {
        setDefaultMasks(layout);
    }
    if (layout.bits <= 8) {
        const unsigned most = 1u << layout.bits;
        if (layout.paletteEntries == 0 || layout.paletteEntries > most) {
            layout.paletteEntries = most;
        }
    } else {
        layout.paletteEntries = 0;
    }
    layout.paletteAt = afterHeader;
    // Trust the stated pixel offset when it lies past the header; some writers pad before the
    // pixels, others leave it zero.
    const std::size_t stated = le32(bytes, 10);
    const std::size_t computed = afterHeader + layout.paletteEntries * layout.paletteEntrySize;
    layout.pixelsAt =
        stated >= kFileHeaderSize + infoSize && stated < bytes.size() ? stated : computed;
    return layout;
}

std::array<std::array<std::uint8_t, 4>, 256> readPalette(std::span<const std::uint8_t> bytes,
                                                         const Layout& layout) {
    // Entries the file does not hold stay opaque black.
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    for (auto& entry : palette) {
        entry = {0, 0, 0, 255};
    }
    const std::size_t end = layout.pixelsAt > layout.paletteAt ? layout.pixelsAt : bytes.size();
    for (unsigned i = 0; i < layout.paletteEntries; ++i) {
        const std::size_t at = layout.paletteAt + i * layout.paletteEntrySize;
        if (at + 3 > std::min(end, bytes.size())) {
            break;
        }
        palette[i] = {bytes[at + 2], bytes[at + 1], bytes[at], 255};
    }
    return palette;
}

} // namespace

Result<RasterImage> decodeBmp(std::span<const std::uint8_t> bytes) {
    const auto read = readLayout(bytes);
    if (!read) {
        return read.error();
    }
    const Layout& layout = *read;
    const auto palette = readPalette(bytes, layout);
    const std::size_t stride = ((std::size_t(layout.width) * layout.bits + 31) / 32) * 4;
    const std::size_t rowBytes = (std::size_t(layout.width) * layout.bits + 7) / 8;
    const auto& [red, green, blue, alpha] = layout.channels;
    const std::uint64_t imageBytes = std::uint64_t(layout.width) * layout.height * 4;
    const std::uint64_t present =
        bytes.size() > layout.pixelsAt ? bytes.size() - layout.pixelsAt : 0;
    if (!dataCanFill(imageBytes, present * 32 / layout.bits)) {
        return invalid("most of the pixel data is missing");
    }

    RasterImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.format = RasterImage::Format::Rgba32;
    image.stride = std::size_t(layout.width) * 4;
    image.xppm = layout.xppm;
    image.yppm = layout.yppm;
    image.bytes.assign(image.stride * layout.height, 0);
    bool anyAlpha = false;
    for (int y = 0; y < layout.height; ++y) {
        std::uint8_t* out = image.bytes.data() + y * image.stride;
        const std::size_t stored = layout.topDown ? y : layout.height - 1 - y;
        const std::size_t rowAt = layout.pixelsAt + stored * stride;
        if (rowAt >= bytes.size() || bytes.size() - rowAt < rowBytes) {
            for (int x = 0; x < layout.width; ++x) {
                out[4 * x + 3] = 255;
            }
            continue;
        }
        const std::uint8_t* row = bytes.data() + rowAt;
        for (int x = 0; x < layout.width; ++x, out += 4) {
            switch (layout.bits) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = std::size_t(x) * layout.bits;
                const unsigned index =
                    (row[bit / 8] >> (8 - layout.bits - bit % 8)) & ((1u << layout.bits) - 1);
                std::copy(palette[index].begin(), palette[index].end(), out);
                break;
            }
            case 24:
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
                out[3] = 255;
                break;
            default: {
                const std::uint32_t pixel = layout.bits == 16
                                                ? le16(bytes, rowAt + 2 * std::size_t(x))
                                                : le32(bytes, rowAt + 4 * std::size_t(x));
                out[0] = red.expand(pixel);
                out[1] = green.expand(pixel);
                out[2] = blue.expand(pixel);
                out[3] = alpha.present() ? alpha.expand(pixel) : 255;
                anyAlpha = anyAlpha || out[3] != 0;
            }
            }
        }
    }
    if (alpha.present() && !anyAlpha) {
        for (std::size_t at = 3; at < image.bytes.size(); at += 4) {
            image.bytes[at] = 255;
        }
    }
    return image;
}

} // namespace lumetra
