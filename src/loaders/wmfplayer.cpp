/*
 * Plays the records of a WMF document onto a MetafileDevice, turning each record's parameter bytes
 * into device calls. play walks the records in order and stops once the device reports itself
 * exhausted. playRecord switches on the function word. It handles state changes inline and sends
 * object creation, region drawing, bitmap blits and text to helpers. Objects enter the device's
 * table through addObject and are later found by index for selection and region records, so record
 * order matters. Parameters are read at byte offsets, and pointYX and rectBRTL undo the reversed
 * field order.
 */
#include "loaders/wmfplayer.h"

#include "loaders/metafiledib.h"
#include "loaders/metafiletext.h"

#include <algorithm>

using lumetra::RecordParams;

namespace {

// Record functions.
enum : std::uint16_t {
    // These are the function words the records carry, compared against the record type cut to 16
    // bits.
    SaveDc = 0x001E,
    RealizePalette = 0x0035,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    InvertRegion = 0x012A,
    PaintRegion = 0x012B,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    OffsetWindowOrg = 0x020F,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    OffsetClipRgn = 0x0220,
    FillRegion = 0x0228,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    FrameRegion = 0x0429,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    BitBlt = 0x0922,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    StretchBlt = 0x0B23,
    DibStretchBlt = 0x0B41,
    SetDibToDev = 0x0D33,
    StretchDib = 0x0F43,
};

// A colour reference's first three bytes are red, green and blue. The fourth byte is not read.
QColor colorRef(const RecordParams& p, std::size_t at) {
    return QColor(p.u8(at), p.u8(at + 1), p.u8(at + 2));
}

// Points are stored x then y; rectangles and single points in reverse order.
QPointF pointYX(const RecordParams& p, std::size_t at) {
    // Example: bytes giving y = 10 and then x = 20 make the point (20, 10).
    return QPointF(p.i16(at + 2), p.i16(at));
}

// Example: stored bottom 100, right 200, top 10, left 20 gives the rectangle from (20, 10) to
// (200, 100). Edges stored in the wrong order stay reversed here.
QRectF rectBRTL(const RecordParams& p, std::size_t at) {
    const double bottom = p.i16(at);
    const double right = p.i16(at + 2);
    const double top = p.i16(at + 4);
    const double left = p.i16(at + 6);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPolygonF points(const RecordParams& p, std::size_t at, std::size_t count) {
    // The count is capped by the bytes present after at, four per point. A record claiming more
    // points than it holds draws only the ones it has.
    count = std::min(count, p.size() >= at ? (p.size() - at) / 4 : 0);
    QPolygonF polygon;
    polygon.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        polygon.append(QPointF(p.i16(at + i * 4), p.i16(at + i * 4 + 2)));
    return polygon;
}

// A region as WMF stores it: scans of rectangles.
GdiRegion readRegion(const RecordParams& p) {
    // No more than 4096 rectangles are added, which bounds the path work for a single region.
    constexpr std::size_t MostRects = 4096;
    // The scan count sits at byte 10 and the scans start at byte 22. Each scan is a count word,
    // top and bottom, count/2 left-right pairs, and a trailing word that at += 2 skips.
    const std::size_t scans = p.u16(10);
    GdiRegion region;
    // Winding fill makes overlapping rectangles fill as their union.
    region.path.setFillRule(Qt::WindingFill);
    std::size_t at = 22;
    std::size_t rects = 0;
    for (std::size_t scan = 0; scan < scans && p.has(at, 6) && rects < MostRects; ++scan) {
        const std::size_t count = p.u16(at);
        const int top = p.i16(at + 2);
        const int bottom = p.i16(at + 4);
        at += 6;
        for (std::size_t i = 0; i + 1 < count && p.has(at, 4); i += 2, at += 4) {
            const int left = p.i16(at);
            const int right = p.i16(at + 2);
            // Empty or inverted spans are dropped, and rects++ counts only the spans that are
            // kept.
            if (right > left && bottom > top && rects++ < MostRects)
                region.path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        }
        at += 2;
    }
    return region;
}

} // namespace

void WmfPlayer::play(const lumetra::MetafileDocument& document) {
    for (const lumetra::MetafileRecord& record : document.records) {
        // Checked before every record, so a file that floods the device stops early.
        if (m_device.exhausted())
            return;
        playRecord(std::uint16_t(record.type), record.params);
    }
}

void WmfPlayer::playRecord(std::uint16_t function, const RecordParams& p) {
    GdiState& state = m_device.state();
    switch (function) {
    case SaveDc:
        m_device.saveDC();
        break;
    case RestoreDc:
        m_device.restoreDC(p.i16(0));
        break;
    case SetBkMode:
        // Only the value 2 sets an opaque background. Any other value clears it.
        state.opaqueBackground = p.u16(0) == 2;
        break;
    case SetRop2:
        state.rop2 = p.u16(0);
        break;
    case SetPolyFillMode:
        // Likewise, only 2 sets windingFill and any other value clears it.
        state.windingFill = p.u16(0) == 2;
        break;
    case SetTextCharExtra:
        state.textCharExtra = p.i16(0);
        break;
    case SetTextAlign:
        state.textAlign = p.u16(0);
        break;
    case SetBkColor:
        state.backgroundColor = colorRef(p, 0);
        break;
    case SetTextColor:
        state.textColor = colorRef(p, 0);
        break;
    case SetWindowOrg:
        m_device.setWindowOrg(pointYX(p, 0));
        break;
    case SetWindowExt: {
        const QPointF extent = pointYX(p, 0);
        // The extent arrives in y-then-x order, like a point, and is passed as width then height.
        m_device.setWindowExt({extent.x(), extent.y()});
        break;
    }
    case OffsetWindowOrg:
        // The offset adds to the origin the device already holds.
        m_device.setWindowOrg(state.windowOrg + pointYX(p, 0));
        break;
    case ScaleWindowExt:
        // The four words are passed last to first, reversing their stored order.
        m_device.scaleWindowExt(p.i16(6), p.i16(4), p.i16(2), p.i16(0));
        break;
    case MoveTo:
        m_device.moveTo(pointYX(p, 0));
        break;
    case LineTo:
        m_device.lineTo(pointYX(p, 0));
        break;
    case ExcludeClipRect:
        m_device.excludeClipRect(rectBRTL(p, 0));
        break;
    case IntersectClipRect:
        m_device.intersectClipRect(rectBRTL(p, 0));
        break;
    case OffsetClipRgn:
        m_device.offsetClip(pointYX(p, 0));
        break;
    case Ellipse:
        m_device.ellipse(rectBRTL(p, 0));
        break;
    case Rectangle:
        m_device.rectangle(rectBRTL(p, 0));
        break;
    case RoundRect:
        // The corner size comes first in y-then-x order, height at byte 0 and width at byte 2,
        // with the rectangle from byte 4.
        m_device.roundRect(rectBRTL(p, 4), QSizeF(p.i16(2), p.i16(0)));
        break;
    case Arc:
    case Pie:
    case Chord: {
        const auto kind = function == Arc   ? MetafileDevice::ArcKind::Arc
                          : function == Pie ? MetafileDevice::ArcKind::Pie
                                            : MetafileDevice::ArcKind::Chord;
        // Two points come before the bounding box, which starts at byte 8. The point at byte 4 is
        // passed ahead of the one at byte 0.
        m_device.arc(kind, rectBRTL(p, 8), pointYX(p, 4), pointYX(p, 0));
        break;
    }
    case SetPixel:
        // The colour comes first and the point follows it at byte 4.
        m_device.setPixel(pointYX(p, 4), colorRef(p, 0));
        break;
    case Polygon:
        // A single polygon goes through the same device call as PolyPolygon.
        m_device.polygons({points(p, 2, p.u16(0))});
        break;
    case Polyline:
        m_device.polyline(points(p, 2, p.u16(0)));
        break;
    case PolyPolygon: {
        const std::size_t count = p.u16(0);
        // Point data starts after the count word and one size word per polygon. Example: 2
        // polygons of 3 and 4 points put the first at byte 6 and the second at 6 + 12 = 18.
        std::size_t at = 2 + count * 2;
        std::vector<QPolygonF> polygons;
        // The loop stops when the data runs out, and points() caps each polygon to the bytes that
        // remain.
        for (std::size_t i = 0; i < count && at < p.size(); ++i) {
            const std::size_t size = p.u16(2 + i * 2);
            polygons.push_back(points(p, at, size));
            at += size * 4;
        }
        m_device.polygons(polygons);
        break;
    }
    case PatBlt:
        // After the 32-bit raster operation the rectangle runs backward: left at 10, top at 8,
        // width at 6, height at 4.
        m_device.patternBlit(QRectF(p.i16(10), p.i16(8), p.i16(6), p.i16(4)), p.u32(0));
        break;
    case TextOut:
        textOut(p);
        break;
    case ExtTextOut:
        extTextOut(p);
        break;
    case SelectObject:
        m_device.selectObject(p.u16(0));
        break;
    case DeleteObject:
        m_device.deleteObject(p.u16(0));
        break;
    case SelectClipRegion: {
        // An index that names a region selects it through selectObject. Any other index calls
        // selectClipRegion with no region.
        const GdiObject* object = m_device.object(p.u16(0));
        const auto* region = object ? std::get_if<GdiRegion>(object) : nullptr;
        if (region)
            m_device.selectObject(p.u16(0));
        else
            m_device.selectClipRegion(std::nullopt, 5);
        break;
    }
    case FillRegion:
    case FrameRegion:
    case InvertRegion:
    case PaintRegion:
        regionRecord(function, p);
        break;
    case CreatePalette:
    case CreatePenIndirect:
    case CreateFontIndirect:
    case CreateBrushIndirect:
    case CreatePatternBrush:
    case DibCreatePatternBrush:
    case CreateRegion:
        createObject(function, p);
        break;
    case BitBlt:
    case StretchBlt:
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
    case SetDibToDev:
        drawBitmapRecord(function, p);
        break;
    // Records not listed above are skipped.
    default:
        break;
    }
}

void WmfPlayer::createObject(std::uint16_t function, const RecordParams& p) {
    switch (function) {
    case CreatePenIndirect: {
        GdiPen pen;
        pen.style = p.u16(0);
        // A negative width is taken by its magnitude, and bytes 4 and 5 are not read.
        pen.width = std::abs(p.i16(2));
        pen.color = colorRef(p, 6);
        m_device.addObject(pen);
        break;
    }
    case CreateBrushIndirect: {
        GdiBrush brush;
        const std::uint16_t style = p.u16(0);
        brush.color = colorRef(p, 2);
        brush.hatch = p.u16(6);
        // Style 1 gives a null brush, 2 a hatched one, and every other style a solid one. The
        // hatch word is read either way.
        brush.kind = style == 1   ? GdiBrush::Kind::Null
                     : style == 2 ? GdiBrush::Kind::Hatched
                                  : GdiBrush::Kind::Solid;
        m_device.addObject(brush);
        break;
    }
    case CreateFontIndirect: {
        GdiFont font;
        font.height = p.i16(0);
        font.width = p.i16(2);
        font.escapement = p.i16(4);
        font.weight = p.i16(8);
        font.italic = p.u8(10);
        font.underline = p.u8(11);
        font.strikeOut = p.u8(12);
        font.charset = p.u8(13);
        // The face name is at most 32 bytes starting at byte 18. It ends at the first zero byte,
        // or at its end when there is none.
        const auto face = p.rest(18).first(std::min<std::size_t>(32, p.rest(18).size()));
        const auto end = std::find(face.begin(), face.end(), std::uint8_t{0});
        // A Symbol font's face name is decoded with charset 0, which codePageOf sends to
        // windows-1252. Its text still keeps raw bytes through charset 2.
        font.face = decodeMetafileText({face.begin(), end}, font.charset == 2 ? 0 : font.charset);
        m_device.addObject(font);
        break;
    }
    case DibCreatePatternBrush: {
        GdiBrush brush;
        brush.kind = GdiBrush::Kind::Pattern;
        // The packed bitmap starts four bytes into the record.
        brush.pattern = MetafileDib::decodePacked(p.rest(4)).image;
        brush.color = Qt::black;
        m_device.addObject(brush);
        break;
    }
    case CreatePatternBrush: {
        // A monochrome Bitmap16: set bits take the background colour, clear ones the text's.
        GdiBrush brush;
        brush.kind = GdiBrush::Kind::Pattern;
        // Sizes are clamped to 64 pixels, and a pattern is built only when byte 9 is 1.
        const int width = std::clamp<int>(p.i16(2), 0, 64);
        const int height = std::clamp<int>(p.i16(4), 0, 64);
        const std::size_t rowBytes = p.u16(6);
        if (p.u8(9) == 1 && width > 0 && height > 0) {
            QImage pattern(width, height, QImage::Format_RGB32);
            const GdiState& state = m_device.state();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Bits start at byte 28, rows lie rowBytes apart, and each byte is read from
                    // its highest bit. Example: pixel x = 10 of row 2 is bit 5 of byte 28 +
                    // 2*rowBytes + 1.
                    const std::uint8_t byte =
                        p.u8(28 + std::size_t(y) * rowBytes + std::size_t(x) / 8);
                    const bool set = (byte >> (7 - x % 8)) & 1;
                    // The colours come from the state at creation, so later colour changes do not
                    // recolour the brush.
                    pattern.setPixel(x, y, (set ? state.backgroundColor : state.textColor).rgb());
                }
            brush.pattern = pattern;
        }
        // Without a usable bitmap the brush is still added, with a null pattern, so later indices
        // stay aligned.
        m_device.addObject(brush);
        break;
    }
    case CreateRegion:
        m_device.addObject(readRegion(p));
        break;
    default:
        // Palettes are not interpreted, but each one still takes a table entry so later indices
        // stay aligned.
        m_device.addObject(GdiPalette{});
        break;
    }
}

void WmfPlayer::regionRecord(std::uint16_t function, const RecordParams& p) {
    // Byte 0 names the region and byte 2 the brush. A missing region skips the record, while a
    // missing brush skips only fill and frame.
    const GdiObject* object = m_device.object(p.u16(0));
    const auto* region = object ? std::get_if<GdiRegion>(object) : nullptr;
    if (!region)
        return;
    const GdiObject* brushObject = m_device.object(p.u16(2));
    const auto* brush = brushObject ? std::get_if<GdiBrush>(brushObject) : nullptr;
    switch (function) {
    case FillRegion:
        if (brush)
            m_device.fillRegion(region->path, *brush);
        break;
    case FrameRegion:
        if (brush)
            m_device.frameRegion(region->path, *brush, QSizeF(p.i16(6), p.i16(4)));
        break;
    case InvertRegion:
        m_device.invertRegion(region->path);
        break;
    default:
        // PaintRegion ignores the brush index and fills with the currently selected brush.
        m_device.fillRegion(region->path, m_device.state().brush);
        break;
    }
}

void WmfPlayer::drawBitmapRecord(std::uint16_t function, const RecordParams& p) {
    // Every bitmap record starts with its 32-bit raster operation.
    const std::uint32_t rop = p.u32(0);
    switch (function) {
    case StretchDib: {
        const auto bitmap = MetafileDib::decodePacked(p.rest(22));
        const double width = p.i16(8);
        const double height = p.i16(6);
        // For bottom-up bitmaps the source y counts from the bottom. Example: in a 100-row bitmap,
        // source y 10 with height 20 starts at top row 100 - 10 - 20 = 70.
        const double y = bitmap.bottomUp ? bitmap.image.height() - p.i16(10) - height : p.i16(10);
        // The target is x at byte 20, y at 18, width at 16 and height at 14. The packed DIB
        // follows at byte 22.
        m_device.drawBitmap(QRectF(p.i16(20), p.i16(18), p.i16(16), p.i16(14)), bitmap.image,
                            QRectF(p.i16(12), y, width, height), rop);
        break;
    }
    case DibStretchBlt:
    case StretchBlt: {
        // Without a bitmap the record has a reserved word after the raster operation.
        const bool noBitmap = p.size() <= 22;
        // The reserved word shifts every rectangle field by two bytes.
        const std::size_t at = noBitmap ? 6 : 4;
        const QRectF target(p.i16(at + 14), p.i16(at + 12), p.i16(at + 10), p.i16(at + 8));
        // StretchBlt's own bitmap is never decoded. Its target is filled through patternBlit with
        // a fixed operation instead.
        if (noBitmap || function == StretchBlt) {
            // normalized() turns negative widths or heights into the same area with positive
            // sides.
            m_device.patternBlit(target.normalized(), noBitmap ? rop : 0x00F00021);
            break;
        }
        // The packed DIB begins at byte 20, right after the source and target rectangles.
        const auto bitmap = MetafileDib::decodePacked(p.rest(20));
        m_device.drawBitmap(target, bitmap.image,
                            QRectF(p.i16(at + 6), p.i16(at + 4), p.i16(at + 2), p.i16(at)), rop);
        break;
    }
    case DibBitBlt:
    case BitBlt: {
        // BitBlt records carry no source size and are four bytes shorter, so the source takes the
        // target's width and height.
        const bool noBitmap = p.size() <= 18;
        const std::size_t at = noBitmap ? 6 : 4;
        const QRectF target(p.i16(at + 10), p.i16(at + 8), p.i16(at + 6), p.i16(at + 4));
        if (noBitmap || function == BitBlt) {
            m_device.patternBlit(target.normalized(), noBitmap ? rop : 0x00F00021);
            break;
        }
        const auto bitmap = MetafileDib::decodePacked(p.rest(16));
        m_device.drawBitmap(target, bitmap.image,
                            QRectF(p.i16(at + 2), p.i16(at), target.width(), target.height()), rop);
        break;
    }
    case SetDibToDev: {
        const auto bitmap = MetafileDib::decodePacked(p.rest(18));
        const double width = p.i16(12);
        const double height = p.i16(10);
        const double y = bitmap.bottomUp ? bitmap.image.height() - p.i16(6) - height : p.i16(6);
        // The bitmap is drawn at its own size, so only the target corner is read, x from byte 16
        // and y from byte 14.
        m_device.drawBitmapUnscaled(QPointF(p.i16(16), p.i16(14)), bitmap.image,
                                    QRectF(p.i16(8), y, width, height));
        break;
    }
    default:
        break;
    }
}

QString WmfPlayer::decodeText(std::span<const std::uint8_t> bytes) const {
    // Text is decoded in the charset of whichever font is selected when the text record plays.
    return decodeMetafileText(bytes, m_device.state().font.charset);
}

void WmfPlayer::textOut(const RecordParams& p) {
    const std::size_t count = p.u16(0);
    // Strings are padded to an even byte count. Example: 5 bytes take 6, so the position starts at
    // byte 2 + 6 = 8.
    const std::size_t padded = (count + 1) & ~std::size_t{1};
    MetafileDevice::TextRun run;
    // The byte count is capped to what the record holds after the count word.
    run.text = decodeText(p.bytes(2, std::min(count, p.size() >= 2 ? p.size() - 2 : 0)));
    run.reference = pointYX(p, 2 + padded);
    m_device.text(run);
}

void WmfPlayer::extTextOut(const RecordParams& p) {
    MetafileDevice::TextRun run;
    run.reference = pointYX(p, 0);
    const std::size_t count = p.u16(4);
    run.options = p.u16(6);
    std::size_t at = 8;
    if (run.options & 6) { // ETO_OPAQUE, ETO_CLIPPED
        // This rectangle is stored left, top, right, bottom, unlike the reversed rectangles
        // elsewhere.
        run.rect = QRectF(QPointF(p.i16(8), p.i16(10)), QPointF(p.i16(12), p.i16(14)));
        at = 16;
    }
    const std::size_t available = p.size() > at ? p.size() - at : 0;
    run.text = decodeText(p.bytes(at, std::min(count, available)));
    // The advances follow the string padded to even length. Example: 3 bytes starting at byte 8
    // put the advances at 8 + 4 = 12.
    const std::size_t dx = at + ((count + 1) & ~std::size_t{1});
    // Advances are given per byte; text of a double-byte code page has fewer characters.
    if (p.has(dx, count * 2) && std::size_t(run.text.size()) == count) {
        // Advances are kept only when every byte became one character and all count words are
        // present.
        run.advances.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            run.advances.push_back(p.i16(dx + i * 2));
    }
    m_device.text(run);
}
