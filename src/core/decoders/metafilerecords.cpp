#include "core/decoders/metafilerecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumetra {

bool RecordParams::has(std::size_t offset, std::size_t count) const {
    return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
}

std::uint8_t RecordParams::u8(std::size_t offset) const {
    if (!has(offset, 1)) {
        m_short = true;
        return 0;
    }
    return m_bytes[offset];
}

std::uint16_t RecordParams::u16(std::size_t offset) const {
    if (!has(offset, 2)) {
        m_short = true;
        return 0;
    }
    return static_cast<std::uint16_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
}

std::uint32_t RecordParams::u32(std::size_t offset) const {
    if (!has(offset, 4)) {
        m_short = true;
        return 0;
    }
    return std::uint32_t{m_bytes[offset]} | std::uint32_t{m_bytes[offset + 1]} << 8 |
           std::uint32_t{m_bytes[offset + 2]} << 16 | std::uint32_t{m_bytes[offset + 3]} << 24;
}

float RecordParams::f32(std::size_t offset) const {
    const std::uint32_t bits = u32(offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

std::span<const std::uint8_t> RecordParams::bytes(std::size_t offset, std::size_t count) const {
    if (!has(offset, count)) {
        m_short = true;
        return {};
    }
    return m_bytes.subspan(offset, count);
}

std::span<const std::uint8_t> RecordParams::rest(std::size_t offset) const {
    if (offset > m_bytes.size())
        return {};
    return m_bytes.subspan(offset);
}

namespace {

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t PlaceableSize = 22;
constexpr std::size_t WmfHeaderSize = 18;
constexpr std::uint16_t WmfSetWindowOrg = 0x020B;
constexpr std::uint16_t WmfSetWindowExt = 0x020C;
constexpr std::uint32_t EmfEof = 14;

Error damaged(const char* what) {
    return Error{1, std::string("The metafile is damaged: ") + what};
}

int pixels(double value) {
    return static_cast<int>(std::clamp(std::round(std::fabs(value)), 1.0, 1e9));
}

Status splitWmfRecords(RecordParams file, std::size_t start, MetafileDocument& document) {
    std::size_t offset = start;
    while (offset + 6 <= file.size()) {
        const std::uint64_t words = file.u32(offset);
        const std::uint16_t function = file.u16(offset + 4);
        if (function == 0)
            return success();
        if (words < 3 || words * 2 > file.size() - offset)
            return damaged("a record runs past the end of the file.");
        if (document.records.size() >= MaxMetafileRecords)
            return damaged("it holds too many records.");
        document.records.push_back(
            {function,
             RecordParams(file.bytes(offset + 6, static_cast<std::size_t>(words) * 2 - 6))});
        offset += static_cast<std::size_t>(words) * 2;
    }
    if (offset != file.size())
        return damaged("the last record is cut short.");
    return success();
}

// A plain WMF shows the window it sets first; the units of its logical space are not stated,
// so a window larger than a screen is taken as twips, as most writers use.
void frameFromFirstWindow(MetafileDocument& document) {
    bool hasOrigin = false;
    bool hasExtent = false;
    for (const MetafileRecord& record : document.records) {
        if (record.type == WmfSetWindowOrg && !hasOrigin) {
            document.top = record.params.i16(0);
            document.left = record.params.i16(2);
            hasOrigin = true;
        } else if (record.type == WmfSetWindowExt && !hasExtent) {
            document.height = record.params.i16(0);
            document.width = record.params.i16(2);
            hasExtent = document.width != 0 && document.height != 0;
        }
        if (hasOrigin && hasExtent)
            break;
    }
    if (!hasExtent)
        return;
    const double largest = std::max(std::fabs(document.width), std::fabs(document.height));
    const double scale = largest > 2048 ? 96.0 / 1440.0 : 1.0;
    document.pixelWidth = pixels(document.width * scale);
    document.pixelHeight = pixels(document.height * scale);
}

Result<MetafileDocument> parseWmf(RecordParams file) {
    MetafileDocument document;
    std::size_t start = 0;
    if (file.u32(0) == PlaceableKey) {
        if (!file.has(0, PlaceableSize))
            return damaged("the header is cut short.");
        document.placeable = true;
        const int left = file.i16(6);
        const int top = file.i16(8);
        const int right = file.i16(10);
        const int bottom = file.i16(12);
        const int inch = file.u16(14) != 0 ? file.u16(14) : 1440;
        document.left = left;
        document.top = top;
        document.width = right - left;
        document.height = bottom - top;
        if (document.width == 0 || document.height == 0)
            return damaged("its bounding box is empty.");
        document.pixelWidth = pixels(document.width * 96.0 / inch);
        document.pixelHeight = pixels(document.height * 96.0 / inch);
        start = PlaceableSize;
    }
    const std::uint16_t type = file.u16(start);
    const std::uint16_t headerWords = file.u16(start + 2);
    if (!file.has(start, WmfHeaderSize) || (type != 1 && type != 2) || headerWords != 9)
        return Error{1, "The file is no Windows metafile."};
    document.objectSlots = file.u16(start + 10);
    if (const Status split = splitWmfRecords(file, start + WmfHeaderSize, document); !split)
        return split.error();
    if (!document.placeable)
        frameFromFirstWindow(document);
    return document;
}

double devicePixelsPerMm(std::int32_t pixels, std::int32_t millimetres, std::int32_t micrometres) {
    if (pixels > 0 && micrometres > 0)
        return pixels * 1000.0 / micrometres;
    if (pixels > 0 && millimetres > 0)
        return double(pixels) / millimetres;
    return 96.0 / 25.4;
}

Result<MetafileDocument> parseEmf(RecordParams file) {
    const std::uint32_t headerSize = file.u32(4);
    if (headerSize < 88 || headerSize > file.size())
        return damaged("the header is cut short.");
    MetafileDocument document;
    document.kind = MetafileDocument::Kind::Emf;
    document.objectSlots = file.u16(56);
    const bool hasMicrometres = headerSize >= 108;
    const double perMmX =
        devicePixelsPerMm(file.i32(72), file.i32(80), hasMicrometres ? file.i32(100) : 0);
    const double perMmY =
        devicePixelsPerMm(file.i32(76), file.i32(84), hasMicrometres ? file.i32(104) : 0);
    document.deviceDpiX = perMmX * 25.4;
    document.deviceDpiY = perMmY * 25.4;

    // The frame, in hundredths of a millimetre, is the picture; the bounds in device pixels
    // stand in when the frame is empty.
    const double frameLeft = file.i32(24);
    const double frameTop = file.i32(28);
    const double frameWidth = double(file.i32(32)) - frameLeft;
    const double frameHeight = double(file.i32(36)) - frameTop;
    if (std::fabs(frameWidth) * 96 / 2540 >= 0.5 && std::fabs(frameHeight) * 96 / 2540 >= 0.5) {
        document.left = frameLeft / 100 * perMmX;
        document.top = frameTop / 100 * perMmY;
        document.width = frameWidth / 100 * perMmX;
        document.height = frameHeight / 100 * perMmY;
        document.pixelWidth = pixels(frameWidth * 96 / 2540);
        document.pixelHeight = pixels(frameHeight * 96 / 2540);
    } else {
        document.left = file.i32(8);
        document.top = file.i32(12);
        document.width = double(file.i32(16)) - document.left + 1;
        document.height = double(file.i32(20)) - document.top + 1;
        if (document.width <= 0 || document.height <= 0)
            return damaged("its frame is empty.");
        document.pixelWidth = pixels(document.width * 96 / document.deviceDpiX);
        document.pixelHeight = pixels(document.height * 96 / document.deviceDpiY);
    }

    std::size_t offset = 0;
    while (offset + 8 <= file.size()) {
        const std::uint32_t type = file.u32(offset);
        const std::uint32_t size = file.u32(offset + 4);
        if (size < 8 || size > file.size() - offset)
            return damaged("a record runs past the end of the file.");
        if (document.records.size() >= MaxMetafileRecords)
            return damaged("it holds too many records.");
        document.records.push_back({type, RecordParams(file.bytes(offset, size))});
        offset += size;
        if (type == EmfEof)
            return document;
    }
    if (offset != file.size())
        return damaged("the last record is cut short.");
    return document;
}

} // namespace

Result<MetafileDocument> parseMetafile(std::span<const std::uint8_t> bytes) {
    const RecordParams file(bytes);
    if (file.u32(0) == 1 && file.u32(40) == EmfSignature)
        return parseEmf(file);
    return parseWmf(file);
}

} // namespace lumetra
