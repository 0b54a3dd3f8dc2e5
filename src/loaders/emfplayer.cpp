/*
 * Replays a parsed EMF metafile onto a MetafileDevice, which holds the drawing state: the object
 * table, the selected objects, transforms, clipping and the current path. play feeds the records
 * in order and stops once the device reports it is exhausted. playRecord offers each record to
 * playState, then to playShape, and sends the other records to their own methods. Fields are read
 * by byte offset from the record start, as the EMF format lays them out, and counts taken from the
 * file are limited with fitting.
 */
#include "loaders/emfplayer.h"

#include "loaders/metafiledib.h"
#include "loaders/metafiletext.h"

#include <algorithm>

using lumetra::RecordParams;

namespace {

// Record types.
enum : std::uint32_t {
    // EMF record type numbers. Types not named here reach the default case of playRecord and are
    // skipped; playShape relies on 85 to 92 being the 16-bit point variants.
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetRop2 = 20,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    OffsetClipRgn = 26,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    CreatePalette = 49,
    LineTo = 54,
    ArcTo = 55,
    PolyDraw = 56,
    SetArcDirection = 57,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    WidenPath = 66,
    SelectClipPath = 67,
    AbortPath = 68,
    FillRgn = 71,
    FrameRgn = 72,
    InvertRgn = 73,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    MaskBlt = 78,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    PolyDraw16 = 92,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    SmallTextOut = 108,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
};

QColor colorRef(const RecordParams& p, std::size_t at) {
    return QColor(p.u8(at), p.u8(at + 1), p.u8(at + 2));
}

QPointF pointL(const RecordParams& p, std::size_t at) {
    return QPointF(p.i32(at), p.i32(at + 4));
}

// RECTL is left, top, right, bottom, taken as two corners, so right below left gives a negative
// width unless the caller normalizes it.
QRectF rectL(const RecordParams& p, std::size_t at) {
    return QRectF(pointL(p, at), pointL(p, at + 8));
}

QTransform xform(const RecordParams& p, std::size_t at) {
    return QTransform(p.f32(at), p.f32(at + 4), p.f32(at + 8), p.f32(at + 12), p.f32(at + 16),
                      p.f32(at + 20));
}

// How many items of each bytes fit between at and the end of the parameters, at most count, and 0
// when at is past the end. With 40 bytes, at 28 and 8-byte points, a count of 0xFFFFFFFF becomes
// 1.
std::size_t fitting(const RecordParams& p, std::size_t at, std::size_t count, std::size_t each) {
    return std::min(count, p.size() > at ? (p.size() - at) / each : 0);
}

QPolygonF points(const RecordParams& p, std::size_t at, std::size_t count, bool small) {
    const std::size_t each = small ? 4 : 8;
    count = fitting(p, at, count, each);
    QPolygonF polygon;
    polygon.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t point = at + i * each;
        polygon.append(small ? QPointF(p.i16(point), p.i16(point + 2)) : pointL(p, point));
    }
    return polygon;
}

// RGNDATA: a header and the region's rectangles. Regions of real drawings have a few hundred
// rectangles at most; combining paths of many more would cost seconds.
std::optional<QPainterPath> region(const RecordParams& p, std::size_t at, std::size_t size) {
    constexpr std::size_t MostRects = 4096;
    const RecordParams data(p.bytes(at, size));
    if (data.size() < 32)
        return std::nullopt;
    // The rectangle count is at 8 in the 32-byte header, and the rectangles follow, 16 bytes each.
    // Winding fill turns overlapping rectangles into their union; empty or inverted ones are
    // skipped.
    const std::size_t count = std::min(fitting(data, 32, data.u32(8), 16), MostRects);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF rect(pointL(data, 32 + i * 16), pointL(data, 32 + i * 16 + 8));
        if (rect.width() > 0 && rect.height() > 0)
            path.addRect(rect);
    }
    return path;
}

// Four fields from at: offset and size of the bitmap header, then offset and size of the bits,
// with both offsets from the record start.
MetafileDib::Bitmap bitmapAt(const RecordParams& p, std::size_t at, bool keepAlpha = false) {
    return MetafileDib::decode(p.bytes(p.u32(at), p.u32(at + 4)),
                               p.bytes(p.u32(at + 8), p.u32(at + 12)), keepAlpha);
}

// The key is compared with each pixel's alpha forced to opaque, as rgb() gives it; matching pixels
// become fully transparent.
QImage withoutColour(const QImage& image, QColor transparent) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return result;
}

} // namespace

void EmfPlayer::play(const lumetra::MetafileDocument& document) {
    for (const lumetra::MetafileRecord& record : document.records) {
        if (m_device.exhausted())
            return;
        playRecord(record.type, record.params);
    }
}

void EmfPlayer::playRecord(std::uint32_t type, const RecordParams& p) {
    if (playState(type, p) || playShape(type, p))
        return;
    switch (type) {
    case CreatePen:
    case CreateBrushIndirect:
    case CreatePalette:
    case ExtCreateFontIndirectW:
    case CreateMonoBrush:
    case CreateDibPatternBrushPt:
    case ExtCreatePen:
        createObject(type, p);
        break;
    case SelectObject:
        m_device.selectObject(p.u32(8));
        break;
    case DeleteObject:
        m_device.deleteObject(p.u32(8));
        break;
    case BitBlt:
    case StretchBlt:
    case MaskBlt:
    case SetDiBitsToDevice:
    case StretchDiBits:
    case AlphaBlend:
    case TransparentBlt:
        drawBitmapRecord(type, p);
        break;
    case FillRgn:
    case FrameRgn:
    case InvertRgn:
    case PaintRgn:
    case ExtSelectClipRgn:
        regionRecord(type, p);
        break;
    case ExtTextOutA:
    case ExtTextOutW:
        extTextOut(type, p);
        break;
    case SmallTextOut:
        smallTextOut(p);
        break;
    case GradientFill:
        gradientFill(p);
        break;
    default:
        break;
    }
}

bool EmfPlayer::playState(std::uint32_t type, const RecordParams& p) {
    GdiState& state = m_device.state();
    switch (type) {
    case SetWindowExtEx:
        m_device.setWindowExt(QSizeF(p.i32(8), p.i32(12)));
        return true;
    case SetWindowOrgEx:
        m_device.setWindowOrg(pointL(p, 8));
        return true;
    case SetViewportExtEx:
        m_device.setViewportExt(QSizeF(p.i32(8), p.i32(12)));
        return true;
    case SetViewportOrgEx:
        m_device.setViewportOrg(pointL(p, 8));
        return true;
    case ScaleViewportExtEx:
        m_device.scaleViewportExt(p.i32(8), p.i32(12), p.i32(16), p.i32(20));
        return true;
    case ScaleWindowExtEx:
        m_device.scaleWindowExt(p.i32(8), p.i32(12), p.i32(16), p.i32(20));
        return true;
    case SetMapMode:
        m_device.setMapMode(p.i32(8));
        return true;
    case SetBkMode:
        // 2 is OPAQUE; any other value gives a transparent background. Likewise 2 is WINDING for
        // fill mode and AD_CLOCKWISE for arc direction.
        state.opaqueBackground = p.u32(8) == 2;
        return true;
    case SetPolyFillMode:
        state.windingFill = p.u32(8) == 2;
        return true;
    case SetRop2:
        state.rop2 = p.i32(8);
        return true;
    case SetTextAlign:
        state.textAlign = p.u32(8);
        return true;
    case SetTextColor:
        state.textColor = colorRef(p, 8);
        return true;
    case SetBkColor:
        state.backgroundColor = colorRef(p, 8);
        return true;
    case SetArcDirection:
        state.clockwiseArcs = p.u32(8) == 2;
        return true;
    case SaveDc:
        m_device.saveDC();
        return true;
    case RestoreDc:
        m_device.restoreDC(p.i32(8));
        return true;
    case SetWorldTransform:
        // Mode 4 is MWT_SET.
        m_device.modifyWorldTransform(xform(p, 8), 4);
        return true;
    case ModifyWorldTransform:
        m_device.modifyWorldTransform(xform(p, 8), int(p.u32(32)));
        return true;
    case OffsetClipRgn:
        m_device.offsetClip(pointL(p, 8));
        return true;
    case ExcludeClipRect:
        m_device.excludeClipRect(rectL(p, 8));
        return true;
    case IntersectClipRect:
        m_device.intersectClipRect(rectL(p, 8));
        return true;
    case SelectClipPath:
        m_device.selectClipPath(int(p.u32(8)));
        return true;
    case BeginPath:
        m_device.beginPath();
        return true;
    case EndPath:
        m_device.endPath();
        return true;
    case CloseFigure:
        m_device.closeFigure();
        return true;
    case FillPath:
        m_device.fillPath();
        return true;
    case StrokeAndFillPath:
        m_device.strokeAndFillPath();
        return true;
    case StrokePath:
        m_device.strokePath();
        return true;
    case WidenPath:
        m_device.widenPath();
        return true;
    case AbortPath:
        m_device.abortPath();
        return true;
    default:
        return false;
    }
}

bool EmfPlayer::playShape(std::uint32_t type, const RecordParams& p) {
    // The 16-bit variants share the 32-bit layout: bounds at 8, point count at 24, points from 28.
    const bool small = type >= PolyBezier16 && type <= PolyDraw16;
    switch (type) {
    case PolyBezier:
    case PolyBezier16:
        m_device.polyBezier(points(p, 28, p.u32(24), small));
        return true;
    case Polygon:
    case Polygon16:
        m_device.polygons({points(p, 28, p.u32(24), small)});
        return true;
    case Polyline:
    case Polyline16:
        m_device.polyline(points(p, 28, p.u32(24), small));
        return true;
    case PolyBezierTo:
    case PolyBezierTo16:
        m_device.polyBezierTo(points(p, 28, p.u32(24), small));
        return true;
    case PolylineTo:
    case PolylineTo16:
        m_device.polylineTo(points(p, 28, p.u32(24), small));
        return true;
    case PolyPolyline:
    case PolyPolygon:
    case PolyPolyline16:
    case PolyPolygon16: {
        // The polygon count is at 24 and the total point count at 28, which is not read; one point
        // count per polygon follows from 32, then all the points. For 3 and 4 POINTL the counts
        // fill 32 to 40, the first polygon starts at 40 and the second at 64. Capping size at
        // p.size() keeps at from overflowing.
        const std::size_t count = fitting(p, 32, p.u32(24), 4);
        std::size_t at = 32 + count * 4;
        std::vector<QPolygonF> polygons;
        for (std::size_t i = 0; i < count && at < p.size(); ++i) {
            const std::size_t size = p.u32(32 + i * 4);
            polygons.push_back(points(p, at, size, small));
            at += std::min(size, p.size()) * (small ? 4 : 8);
        }
        if (type == PolyPolygon || type == PolyPolygon16) {
            m_device.polygons(polygons);
        } else {
            for (const QPolygonF& line : polygons)
                m_device.polyline(line);
        }
        return true;
    }
    case PolyDraw:
    case PolyDraw16:
        polyDraw(p, small);
        return true;
    case SetPixelV:
        m_device.setPixel(pointL(p, 8), colorRef(p, 16));
        return true;
    case MoveToEx:
        m_device.moveTo(pointL(p, 8));
        return true;
    case LineTo:
        m_device.lineTo(pointL(p, 8));
        return true;
    case AngleArc:
        m_device.angleArc(pointL(p, 8), p.u32(16), p.f32(20), p.f32(24));
        return true;
    case Ellipse:
        m_device.ellipse(rectL(p, 8));
        return true;
    case Rectangle:
        m_device.rectangle(rectL(p, 8));
        return true;
    case RoundRect:
        m_device.roundRect(rectL(p, 8), QSizeF(p.i32(24), p.i32(28)));
        return true;
    case Arc:
    case Chord:
    case Pie:
    case ArcTo: {
        const auto kind = type == Arc     ? MetafileDevice::ArcKind::Arc
                          : type == Chord ? MetafileDevice::ArcKind::Chord
                          : type == Pie   ? MetafileDevice::ArcKind::Pie
                                          : MetafileDevice::ArcKind::ArcTo;
        m_device.arc(kind, rectL(p, 8), pointL(p, 24), pointL(p, 32));
        return true;
    }
    default:
        return false;
    }
}

void EmfPlayer::polyDraw(const RecordParams& p, bool small) {
    // Each point takes 8 bytes (4 when small) plus one type byte, and the type bytes follow all
    // the points, hence 9 or 5.
    const std::size_t count = fitting(p, 28, p.u32(24), small ? 5 : 9);
    const QPolygonF at = points(p, 28, count, small);
    const std::size_t types = 28 + count * (small ? 4 : 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t kind = p.u8(types + i);
        // Bit 1 is PT_CLOSEFIGURE, handled after the point; 2, PT_LINETO, and any unknown type
        // draw a line.
        switch (kind & ~1u) {
        case 6: // PT_MOVETO
            m_device.moveTo(at[qsizetype(i)]);
            break;
        case 4: // PT_BEZIERTO, three points at a time
            // A Bezier needs three points; a shorter rest is not drawn, each of its points being
            // skipped in turn.
            if (i + 2 < count) {
                m_device.polyBezierTo(at.mid(qsizetype(i), 3));
                i += 2;
            }
            break;
        default:
            m_device.lineTo(at[qsizetype(i)]);
            break;
        }
        if (kind & 1)
            m_device.closeFigure();
    }
}

void EmfPlayer::createObject(std::uint32_t type, const RecordParams& p) {
    const std::uint32_t index = p.u32(8);
    switch (type) {
    case CreatePen: {
        GdiPen pen;
        pen.style = p.u32(12);
        // LOGPEN: style at 12, width as the x of a POINT at 16 (its y is not read), colour at 24;
        // a negative width is taken as its size.
        pen.width = std::abs(p.i32(16));
        pen.color = colorRef(p, 24);
        m_device.setObject(index, pen);
        break;
    }
    case ExtCreatePen: {
        GdiPen pen;
        // After the index and four bitmap fields, LOGPEN_EX starts at 28: style, width, brush
        // style at 36, colour at 40, dash count at 48, dashes from 52.
        pen.style = p.u32(28);
        pen.width = p.u32(32);
        pen.color = colorRef(p, 40);
        if (p.u32(36) == 1) // BS_NULL
            pen.style = (pen.style & ~0xFu) | 5;
        const std::size_t dashes = fitting(p, 52, p.u32(48), 4);
        for (std::size_t i = 0; i < std::min<std::size_t>(dashes, 64); ++i)
            pen.dashes.push_back(p.u32(52 + i * 4));
        m_device.setObject(index, pen);
        break;
    }
    case CreateBrushIndirect: {
        GdiBrush brush;
        const std::uint32_t style = p.u32(12);
        brush.color = colorRef(p, 16);
        brush.hatch = int(p.u32(20));
        // 1 is BS_NULL and 2 BS_HATCHED; every other style, pattern styles included, gives a solid
        // brush.
        brush.kind = style == 1   ? GdiBrush::Kind::Null
                     : style == 2 ? GdiBrush::Kind::Hatched
                                  : GdiBrush::Kind::Solid;
        m_device.setObject(index, brush);
        break;
    }
    case CreateMonoBrush:
    case CreateDibPatternBrushPt: {
        GdiBrush brush;
        brush.kind = GdiBrush::Kind::Pattern;
        brush.color = Qt::black;
        brush.pattern = bitmapAt(p, 16).image;
        m_device.setObject(index, brush);
        break;
    }
    case ExtCreateFontIndirectW: {
        GdiFont font;
        // LOGFONTW starts at 12, and its orientation at 24 is not read. The face name is at most
        // 32 UTF-16 units from 40 and ends at the first zero.
        font.height = p.i32(12);
        font.width = p.i32(16);
        font.escapement = p.i32(20);
        font.weight = p.i32(28);
        font.italic = p.u8(32);
        font.underline = p.u8(33);
        font.strikeOut = p.u8(34);
        font.charset = p.u8(35);
        for (std::size_t i = 0; i < 32; ++i) {
            const char16_t c = p.u16(40 + i * 2);
            if (c == 0)
                break;
            font.face.append(QChar(c));
        }
        m_device.setObject(index, font);
        break;
    }
    default:
        // Only CreatePalette gets here: its slot gets an empty GdiPalette and the entries are not
        // read.
        m_device.setObject(index, GdiPalette{});
        break;
    }
}

void EmfPlayer::drawBitmapRecord(std::uint32_t type, const RecordParams& p) {
    switch (type) {
    case StretchDiBits: {
        // Destination origin at 24, source rectangle at 32 to 44, bitmap fields at 48, raster
        // operation at 68, destination size at 72.
        const auto bitmap = bitmapAt(p, 48);
        const double width = p.i32(40);
        const double height = p.i32(44);
        // For a bottom-up bitmap the source y counts from the bottom edge: 100 rows, y 10 and
        // height 20 give row 70.
        const double y = bitmap.bottomUp ? bitmap.image.height() - p.i32(36) - height : p.i32(36);
        m_device.drawBitmap(QRectF(p.i32(24), p.i32(28), p.i32(72), p.i32(76)), bitmap.image,
                            QRectF(p.i32(32), y, width, height), p.u32(68));
        break;
    }
    case SetDiBitsToDevice: {
        const auto bitmap = bitmapAt(p, 48);
        const double width = p.i32(40);
        const double height = p.i32(44);
        const double y = bitmap.bottomUp ? bitmap.image.height() - p.i32(36) - height : p.i32(36);
        m_device.drawBitmapUnscaled(pointL(p, 24), bitmap.image,
                                    QRectF(p.i32(32), y, width, height));
        break;
    }
    default: {
        // BitBlt, StretchBlt, MaskBlt, AlphaBlend and TransparentBlt share their first fields.
        const QRectF target(p.i32(24), p.i32(28), p.i32(32), p.i32(36));
        std::uint32_t rop = p.u32(40);
        if (p.u32(88) == 0) { // no source bitmap
            m_device.patternBlit(target.normalized(), rop);
            break;
        }
        const bool stretches = type != BitBlt && type != MaskBlt;
        // StretchBlt, AlphaBlend and TransparentBlt carry a source size at 100; BitBlt and MaskBlt
        // take the destination's size.
        const QSizeF sourceSize = stretches ? QSizeF(p.i32(100), p.i32(104)) : target.size();
        const QRectF source(QPointF(p.i32(44), p.i32(48)), sourceSize);
        // For AlphaBlend the four bytes at 40 hold BLENDFUNCTION: constant alpha at 42, and an
        // AlphaFormat of 1, AC_SRC_ALPHA, at 43 keeps the bitmap's alpha. TransparentBlt keeps its
        // key colour there. Both are drawn with SRCCOPY, as is MaskBlt, whose mask is not used.
        auto bitmap = bitmapAt(p, 84, type == AlphaBlend && p.u8(43) == 1);
        double opacity = 1.0;
        if (type == AlphaBlend) {
            opacity = p.u8(42) / 255.0;
            rop = 0x00CC0020;
        } else if (type == TransparentBlt) {
            bitmap.image = withoutColour(bitmap.image, colorRef(p, 40));
            rop = 0x00CC0020;
        } else if (type == MaskBlt) {
            rop = 0x00CC0020;
        }
        m_device.drawBitmap(target, bitmap.image, source, rop, opacity);
        break;
    }
    }
}

void EmfPlayer::regionRecord(std::uint32_t type, const RecordParams& p) {
    if (type == ExtSelectClipRgn) {
        // Region size at 8, mode at 12, data from 16; a region too short for its header is passed
        // on as nullopt.
        m_device.selectClipRegion(region(p, 16, p.u32(8)), int(p.u32(12)));
        return;
    }
    // The region data follows the brush index at 28 in FillRgn, the brush index and frame size at
    // 32 in FrameRgn, and the size field at 24 in the other two.
    const std::size_t at = type == FrameRgn ? 40 : type == FillRgn ? 32 : 28;
    const auto shape = region(p, at, p.u32(24));
    if (!shape)
        return;
    if (type == InvertRgn) {
        m_device.invertRegion(*shape);
        return;
    }
    if (type == PaintRgn) {
        m_device.fillRegion(*shape, m_device.state().brush);
        return;
    }
    const std::uint32_t index = p.u32(28);
    GdiBrush brush;
    // A set top bit names a stock object. It is resolved by selecting it, then the brush selected
    // before is put back.
    if (index & 0x80000000u) {
        const GdiBrush saved = m_device.state().brush;
        m_device.selectObject(index);
        brush = m_device.state().brush;
        m_device.state().brush = saved;
    } else if (const GdiObject* object = m_device.object(index);
               object && std::holds_alternative<GdiBrush>(*object)) {
        brush = std::get<GdiBrush>(*object);
    } else {
        return;
    }
    if (type == FillRgn)
        m_device.fillRegion(*shape, brush);
    else
        m_device.frameRegion(*shape, brush, QSizeF(p.i32(32), p.i32(36)));
}

void EmfPlayer::extTextOut(std::uint32_t type, const RecordParams& p) {
    MetafileDevice::TextRun run;
    // EMRTEXT starts at 36: reference point, count at 44, string offset at 48, options at 52, clip
    // rectangle at 56, advances offset at 72. Limiting count to the record size keeps the products
    // below from overflowing.
    run.reference = pointL(p, 36);
    const std::size_t count = std::min<std::size_t>(p.u32(44), p.size());
    const std::size_t offString = p.u32(48);
    run.options = p.u32(52);
    const QRectF rect = rectL(p, 56);
    if (!rect.normalized().isEmpty())
        run.rect = rect;
    if (type == ExtTextOutW) {
        const std::size_t units = fitting(p, offString, count, 2);
        for (std::size_t i = 0; i < units; ++i)
            run.text.append(QChar(char16_t(p.u16(offString + i * 2))));
    } else {
        run.text = decodeMetafileText(p.bytes(offString, fitting(p, offString, count, 1)),
                                      m_device.state().font.charset);
    }
    const std::size_t offDx = p.u32(72);
    // With ETO_PDY, 0x2000, each character has an x and a y advance.
    const std::size_t advances = count * ((run.options & 0x2000) ? 2 : 1);
    // Advances are kept only when all of them fit and the text has exactly count characters; a
    // string shortened by fitting, or one that decodes to fewer characters, loses them.
    if (offDx != 0 && p.has(offDx, advances * 4) && std::size_t(run.text.size()) == count) {
        run.advances.reserve(advances);
        for (std::size_t i = 0; i < advances; ++i)
            run.advances.push_back(p.i32(offDx + i * 4));
    }
    m_device.text(run);
}

void EmfPlayer::smallTextOut(const RecordParams& p) {
    MetafileDevice::TextRun run;
    run.reference = pointL(p, 8);
    // Reference point at 8, count at 16, options at 20, then an optional clip rectangle at 36 with
    // the characters after it.
    const std::size_t count = std::min<std::size_t>(p.u32(16), p.size());
    run.options = p.u32(20);
    std::size_t at = 36;
    if (!(run.options & 0x100)) { // ETO_NO_RECT
        run.rect = rectL(p, 36);
        at = 52;
    }
    if (run.options & 0x200) { // ETO_SMALL_CHARS
        run.text = decodeMetafileText(p.bytes(at, fitting(p, at, count, 1)),
                                      m_device.state().font.charset);
    } else {
        for (std::size_t i = 0; i < fitting(p, at, count, 2); ++i)
            run.text.append(QChar(char16_t(p.u16(at + i * 2))));
    }
    m_device.text(run);
}

void EmfPlayer::gradientFill(const RecordParams& p) {
    // Vertex count at 24, shape count at 28, mode at 32. The vertices follow from 36, 16 bytes
    // each: x, y, then 16-bit red, green, blue and alpha.
    const std::size_t vertices = fitting(p, 36, p.u32(24), 16);
    const std::uint32_t mode = p.u32(32);
    const auto vertex = [&](std::uint32_t index, QPointF& point, QColor& colour) {
        // An index at or past the vertex count skips its shape.
        if (index >= vertices)
            return false;
        const std::size_t at = 36 + std::size_t(index) * 16;
        point = pointL(p, at);
        // Only the high byte of each 16-bit channel is kept; alpha is not read.
        colour = QColor(p.u16(at + 8) >> 8, p.u16(at + 10) >> 8, p.u16(at + 12) >> 8);
        return true;
    };
    const std::size_t mesh = 36 + vertices * 16;
    // Mode 2 is GRADIENT_FILL_TRIANGLE, with three 4-byte indexes per shape; 0 and 1 are
    // horizontal and vertical rectangles, with two.
    const std::size_t each = mode == 2 ? 12 : 8;
    const std::size_t shapes = fitting(p, mesh, p.u32(28), each);
    for (std::size_t i = 0; i < shapes && !m_device.exhausted(); ++i) {
        const std::size_t at = mesh + i * each;
        QPointF a, b, c;
        QColor ca, cb, cc;
        if (mode == 2) {
            // A triangle is filled with the mean of its corner colours: red, black and black give
            // (85, 0, 0).
            if (vertex(p.u32(at), a, ca) && vertex(p.u32(at + 4), b, cb) &&
                vertex(p.u32(at + 8), c, cc))
                m_device.gradientTriangle(QPolygonF{a, b, c},
                                          QColor((ca.red() + cb.red() + cc.red()) / 3,
                                                 (ca.green() + cb.green() + cc.green()) / 3,
                                                 (ca.blue() + cb.blue() + cc.blue()) / 3));
        } else if (vertex(p.u32(at), a, ca) && vertex(p.u32(at + 4), b, cb)) {
            m_device.gradientRect(QRectF(a, b), ca, cb, mode == 1);
        }
    }
}
