#include "loaders/metafiledevice.h"

#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {

constexpr int MapText = 1;
constexpr int MapIsotropic = 7;
constexpr int MapAnisotropic = 8;
// Deeper SaveDC nesting than any drawing program produces; beyond it saves are dropped.
constexpr std::size_t MaxSavedStates = 4096;
constexpr std::size_t MaxObjectSlots = 65536;

double unitsPerInch(int mapMode) {
    switch (mapMode) {
    case 2: // MM_LOMETRIC
        return 254;
    case 3: // MM_HIMETRIC
        return 2540;
    case 4: // MM_LOENGLISH
        return 100;
    case 5: // MM_HIENGLISH
        return 1000;
    case 6: // MM_TWIPS
        return 1440;
    default:
        return 0;
    }
}

double ratio(double numerator, double denominator) {
    return denominator != 0 ? numerator / denominator : 1.0;
}

QPainterPath rectPath(const QRectF& box) {
    QPainterPath path;
    path.addRect(box.normalized());
    return path;
}

GdiBrush solidBrush(QColor color) {
    GdiBrush brush;
    brush.color = color;
    return brush;
}

GdiPen solidPen(QColor color, std::uint32_t style = 0) {
    GdiPen pen;
    pen.color = color;
    pen.style = style;
    return pen;
}

} // namespace

MetafileDevice::MetafileDevice(QPainter& painter, const Setup& setup)
    : m_painter(painter), m_setup(setup), m_workLeft(setup.workBudget) {
    m_objects.resize(std::min(setup.objectSlots, MaxObjectSlots));
    m_painter.resetTransform();
}

// ---- Coordinate spaces -------------------------------------------------------------------

void MetafileDevice::setMapMode(int mode) {
    if (mode < MapText || mode > MapAnisotropic)
        return;
    m_state.mapMode = mode;
    if (mode == MapIsotropic)
        fitIsotropic();
}

void MetafileDevice::setWindowExt(QSizeF extent) {
    if (m_state.mapMode < MapIsotropic || extent.width() == 0 || extent.height() == 0)
        return;
    m_state.windowExt = extent;
    fitIsotropic();
}

void MetafileDevice::setViewportExt(QSizeF extent) {
    if (m_state.mapMode < MapIsotropic || extent.width() == 0 || extent.height() == 0)
        return;
    m_state.viewportExt = extent;
    fitIsotropic();
}

void MetafileDevice::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        setWindowExt({m_state.windowExt.width() * xNum / xDenom,
                      m_state.windowExt.height() * yNum / yDenom});
}

void MetafileDevice::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom != 0 && yDenom != 0)
        setViewportExt({m_state.viewportExt.width() * xNum / xDenom,
                        m_state.viewportExt.height() * yNum / yDenom});
}

// MM_ISOTROPIC keeps one unit equally long on both axes by shrinking the viewport.
void MetafileDevice::fitIsotropic() {
    if (m_state.mapMode != MapIsotropic)
        return;
    QSizeF& viewport = m_state.viewportExt;
    const QSizeF& window = m_state.windowExt;
    const double sx = std::fabs(ratio(viewport.width(), window.width()));
    const double sy = std::fabs(ratio(viewport.height(), window.height()));
    if (sx < sy)
        viewport.setHeight(std::copysign(std::fabs(window.height()) * sx, viewport.height()));
    else if (sy < sx)
        viewport.setWidth(std::copysign(std::fabs(window.width()) * sy, viewport.width()));
}

void MetafileDevice::modifyWorldTransform(const QTransform& transform, int mode) {
    switch (mode) {
    case 1: // MWT_IDENTITY
        m_state.world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY
        m_state.world = transform * m_state.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        m_state.world = m_state.world * transform;
        break;
    case 4: // MWT_SET
        m_state.world = transform;
        break;
    default:
        break;
    }
}

QTransform MetafileDevice::logicalToPicture() const {
    double sx = 1;
    double sy = 1;
    if (const double perInch = unitsPerInch(m_state.mapMode); perInch > 0) {
        sx = m_setup.deviceDpiX / perInch;
        sy = -m_setup.deviceDpiY / perInch;
    } else if (m_state.mapMode >= MapIsotropic) {
        sx = ratio(m_state.viewportExt.width(), m_state.windowExt.width());
        sy = ratio(m_state.viewportExt.height(), m_state.windowExt.height());
    }
    const QTransform page =
        QTransform::fromTranslate(-m_state.windowOrg.x(), -m_state.windowOrg.y()) *
        QTransform::fromScale(sx, sy) *
        QTransform::fromTranslate(m_state.viewportOrg.x(), m_state.viewportOrg.y());
    return m_state.world * page * m_setup.deviceToPicture;
}

QPointF MetafileDevice::logicalScale() const {
    const QTransform t = logicalToPicture();
    return {std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())};
}

void MetafileDevice::saveDC() {
    if (m_saved.size() < MaxSavedStates)
        m_saved.push_back(m_state);
}

// A negative level counts back from the last save, a positive one is absolute.
void MetafileDevice::restoreDC(int which) {
    std::size_t level = 0;
    if (which < 0 && std::size_t(-std::int64_t(which)) <= m_saved.size())
        level = m_saved.size() - std::size_t(-std::int64_t(which));
    else if (which > 0 && std::size_t(which) <= m_saved.size())
        level = std::size_t(which) - 1;
    else
        return;
    m_state = m_saved[level];
    m_saved.resize(level);
    m_clipDirty = true;
}

// ---- Objects ------------------------------------------------------------------------------

void MetafileDevice::addObject(GdiObject object) {
    for (GdiObject& slot : m_objects) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
}

void MetafileDevice::setObject(std::uint32_t index, GdiObject object) {
    if (index >= MaxObjectSlots)
        return;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = std::move(object);
}

const GdiObject* MetafileDevice::object(std::uint32_t index) const {
    return index < m_objects.size() ? &m_objects[index] : nullptr;
}

void MetafileDevice::selectObject(std::uint32_t index) {
    if (index & 0x80000000u) {
        switch (index & 0x7FFFFFFFu) {
        case 0:
        case 18: // DC_BRUSH
            m_state.brush = solidBrush(Qt::white);
            break;
        case 1:
            m_state.brush = solidBrush(QColor(0xC0, 0xC0, 0xC0));
            break;
        case 2:
            m_state.brush = solidBrush(QColor(0x80, 0x80, 0x80));
            break;
        case 3:
            m_state.brush = solidBrush(QColor(0x40, 0x40, 0x40));
            break;
        case 4:
            m_state.brush = solidBrush(Qt::black);
            break;
        case 5:
            m_state.brush.kind = GdiBrush::Kind::Null;
            break;
        case 6:
            m_state.pen = solidPen(Qt::white);
            break;
        case 7:
        case 19: // DC_PEN
            m_state.pen = solidPen(Qt::black);
            break;
        case 8:
            m_state.pen = solidPen(Qt::black, 5);
            break;
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
            m_state.font = GdiFont{};
            break;
        default:
            break;
        }
        return;
    }
    const GdiObject* selected = object(index);
    if (!selected)
        return;
    if (const auto* pen = std::get_if<GdiPen>(selected))
        m_state.pen = *pen;
    else if (const auto* brush = std::get_if<GdiBrush>(selected))
        m_state.brush = *brush;
    else if (const auto* font = std::get_if<GdiFont>(selected))
        m_state.font = *font;
    else if (const auto* region = std::get_if<GdiRegion>(selected))
        combineClip(logicalToPicture().map(region->path), 5);
}

void MetafileDevice::deleteObject(std::uint32_t index) {
    if (index < m_objects.size())
        m_objects[index] = std::monostate{};
}

// ---- Lines and shapes -----------------------------------------------------------------------

void MetafileDevice::moveTo(QPointF point) {
    m_state.position = point;
    m_figureOpen = false;
}

void MetafileDevice::startFigure() {
    if (!m_figureOpen) {
        m_path.moveTo(toPicture(m_state.position));
        m_figureOpen = true;
    }
}

void MetafileDevice::lineTo(QPointF point) {
    polylineTo(QPolygonF{point});
}

void MetafileDevice::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (m_inPath) {
        startFigure();
        const QTransform t = logicalToPicture();
        for (const QPointF& point : points)
            m_path.lineTo(t.map(point));
    } else {
        QPainterPath path(m_state.position);
        for (const QPointF& point : points)
            path.lineTo(point);
        draw(path, false, true);
    }
    m_state.position = points.last();
}

void MetafileDevice::polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void MetafileDevice::polyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    draw(path, false, true);
}

void MetafileDevice::polyBezierTo(const QPolygonF& points) {
    if (points.size() < 3)
        return;
    QPainterPath path(m_state.position);
    for (qsizetype i = 0; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (m_inPath) {
        startFigure();
        m_path.connectPath(logicalToPicture().map(path));
    } else {
        draw(path, false, true);
    }
    m_state.position = path.currentPosition();
}

void MetafileDevice::polygons(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    draw(path, true, true);
}

void MetafileDevice::rectangle(const QRectF& box) {
    draw(rectPath(box), true, true);
}

void MetafileDevice::roundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::fabs(corner.width()) / 2,
                        std::fabs(corner.height()) / 2);
    draw(path, true, true);
}

void MetafileDevice::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    draw(path, true, true);
}

// GDI runs arcs counter-clockwise as seen on the device, from the ray through `start` to the
// ray through `end`; the angles Qt wants are those of the ellipse's unit circle.
QPainterPath MetafileDevice::arcPath(ArcKind kind, const QRectF& rawBox, QPointF start,
                                     QPointF end) const {
    const QRectF box = rawBox.normalized();
    QPainterPath path;
    if (box.width() <= 0 || box.height() <= 0)
        return path;
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    const auto angleOf = [&](QPointF p) {
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / M_PI;
    };
    const double from = angleOf(start);
    double sweep = std::fmod(angleOf(end) - from + 720.0, 360.0);
    if (sweep <= 1e-9)
        sweep = 360;
    const bool flipped = logicalToPicture().determinant() < 0;
    if (flipped != m_state.clockwiseArcs)
        sweep -= 360;
    if (kind == ArcKind::Pie) {
        path.moveTo(c);
        path.arcTo(box, from, sweep);
        path.closeSubpath();
        return path;
    }
    path.arcMoveTo(box, from);
    path.arcTo(box, from, sweep);
    if (kind == ArcKind::Chord)
        path.closeSubpath();
    return path;
}

void MetafileDevice::arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end) {
    const QPainterPath path = arcPath(kind, box, start, end);
    if (path.isEmpty())
        return;
    if (kind == ArcKind::ArcTo) {
        continueFigure(path);
        return;
    }
    const bool closed = kind != ArcKind::Arc;
    draw(path, closed, true);
}

// ArcTo and AngleArc draw a line from the current position to the arc's start, then the arc,
// and leave the position at its end.
void MetafileDevice::continueFigure(const QPainterPath& path) {
    lineTo(path.elementAt(0));
    if (m_inPath)
        m_path.connectPath(logicalToPicture().map(path));
    else
        draw(path, false, true);
    m_state.position = path.currentPosition();
}

void MetafileDevice::angleArc(QPointF center, double radius, double startDegrees,
                              double sweepDegrees) {
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, std::clamp(sweepDegrees, -36000.0, 36000.0));
    // A zero radius leaves no arc, only the line to the centre.
    if (path.isEmpty()) {
        lineTo(center);
        return;
    }
    continueFigure(path);
}

void MetafileDevice::setPixel(QPointF point, QColor color) {
    const QPointF at = toPicture(point);
    const QRectF pixel(std::floor(at.x()), std::floor(at.y()), 1, 1);
    if (!spend(pixel))
        return;
    useClip();
    m_painter.fillRect(pixel, color);
}

void MetafileDevice::fillRegion(const QPainterPath& region, const GdiBrush& brush) {
    const QPainterPath picture = logicalToPicture().map(region);
    if (!spend(picture.boundingRect(), picture.elementCount()))
        return;
    useClip();
    paintFill(picture, brush);
}

void MetafileDevice::frameRegion(const QPainterPath& region, const GdiBrush& brush, QSizeF stroke) {
    const QPainterPath picture = logicalToPicture().map(region);
    if (!spend(picture.boundingRect(), picture.elementCount()))
        return;
    useClip();
    const QPointF scale = logicalScale();
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1.0, stroke.width() * scale.x()) * 2);
    // The frame lies inside the region.
    paintFill(stroker.createStroke(picture).intersected(picture), brush);
}

void MetafileDevice::invertRegion(const QPainterPath& region) {
    const QPainterPath picture = logicalToPicture().map(region);
    if (!spend(picture.boundingRect(), picture.elementCount()))
        return;
    useClip();
    m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    m_painter.fillPath(picture, Qt::black);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MetafileDevice::patternBlit(const QRectF& box, std::uint32_t rop) {
    const QPainterPath picture = logicalToPicture().map(rectPath(box));
    if (rop == 0x00AA0029 || !spend(picture.boundingRect()))
        return;
    useClip();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    switch (rop) {
    case 0x00000042: // BLACKNESS
        m_painter.fillPath(picture, Qt::black);
        break;
    case 0x00FF0062: // WHITENESS
        m_painter.fillPath(picture, Qt::white);
        break;
    case 0x00550009: // DSTINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        m_painter.fillPath(picture, Qt::black);
        break;
    case 0x005A0049: // PATINVERT
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        paintFill(picture, m_state.brush);
        break;
    default:
        paintFill(picture, m_state.brush);
        break;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MetafileDevice::gradientRect(const QRectF& box, QColor from, QColor to, bool vertical) {
    const QTransform t = logicalToPicture();
    const QPainterPath picture = t.map(rectPath(box));
    if (!spend(picture.boundingRect()))
        return;
    useClip();
    const QPointF a = t.map(box.topLeft());
    const QPointF b = t.map(vertical ? box.bottomLeft() : box.topRight());
    QLinearGradient gradient(a, b);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    m_painter.fillPath(picture, gradient);
}

void MetafileDevice::gradientTriangle(const QPolygonF& triangle, QColor average) {
    QPainterPath path;
    path.addPolygon(triangle);
    const QPainterPath picture = logicalToPicture().map(path);
    if (!spend(picture.boundingRect()))
        return;
    useClip();
    m_painter.fillPath(picture, average);
}

// ---- Drawing --------------------------------------------------------------------------------

void MetafileDevice::draw(const QPainterPath& logical, bool fill, bool stroke) {
    if (m_inPath) {
        m_path.addPath(logicalToPicture().map(logical));
        m_figureOpen = false;
        return;
    }
    paint(logicalToPicture().map(logical), fill, stroke);
}

void MetafileDevice::paint(const QPainterPath& picture, bool fill, bool stroke) {
    const bool fills = fill && m_state.brush.kind != GdiBrush::Kind::Null;
    const bool strokes = stroke && !m_state.pen.isNull();
    if ((!fills && !strokes) || m_state.rop2 == 11) // R2_NOP
        return;
    const QPen pen = strokes ? pictureStroke() : QPen();
    // Measuring wants the drawing's own extent; spending errs on the large side.
    const double slack = m_setup.measure ? 0 : 2;
    const double margin = (strokes ? pen.widthF() / 2 : 0) + slack;
    if (!spend(picture.boundingRect().adjusted(-margin, -margin, margin, margin),
               picture.elementCount()))
        return;
    useClip();
    if (fills)
        paintFill(picture, m_state.brush);
    if (strokes) {
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        QColor color = pen.color();
        applyRop2(mode, color);
        QPen drawn = pen;
        drawn.setColor(color);
        m_painter.setCompositionMode(mode);
        // Thin lines stay crisp, as on a screen; wide ones and curves are smoothed.
        m_painter.setRenderHint(QPainter::Antialiasing,
                                mode == QPainter::CompositionMode_SourceOver && pen.widthF() > 1.5);
        m_painter.strokePath(picture, drawn);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void MetafileDevice::paintFill(const QPainterPath& picture, const GdiBrush& brush) {
    QPainterPath path = picture;
    path.setFillRule(m_state.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    QPainter::CompositionMode mode = m_painter.compositionMode();
    QColor color = brush.color;
    if (mode == QPainter::CompositionMode_SourceOver)
        applyRop2(mode, color);
    if (m_state.rop2 == 11)
        return;
    m_painter.setCompositionMode(mode);
    m_painter.setRenderHint(QPainter::Antialiasing, mode == QPainter::CompositionMode_SourceOver);
    switch (brush.kind) {
    case GdiBrush::Kind::Null:
        break;
    case GdiBrush::Kind::Solid:
        m_painter.fillPath(path, color);
        break;
    case GdiBrush::Kind::Hatched: {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        if (m_state.opaqueBackground)
            m_painter.fillPath(path, m_state.backgroundColor);
        m_painter.fillPath(path, QBrush(color, hatches[std::clamp(brush.hatch, 0, 5)]));
        break;
    }
    case GdiBrush::Kind::Pattern:
        if (!brush.pattern.isNull())
            m_painter.fillPath(path, QBrush(brush.pattern));
        else
            m_painter.fillPath(path, color);
        break;
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MetafileDevice::applyRop2(QPainter::CompositionMode& mode, QColor& color) const {
    switch (m_state.rop2) {
    case 1: // R2_BLACK
        color = Qt::black;
        break;
    case 2: // R2_NOTMERGEPEN
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case 3: // R2_MASKNOTPEN
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case 4: // R2_NOTCOPYPEN
        color = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
        break;
    case 5: // R2_MASKPENNOT
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case 6: // R2_NOT
        mode = QPainter::RasterOp_NotDestination;
        break;
    case 7: // R2_XORPEN
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 8: // R2_NOTMASKPEN
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case 9: // R2_MASKPEN
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 10: // R2_NOTXORPEN
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case 12: // R2_MERGENOTPEN
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case 14: // R2_MERGEPENNOT
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    case 15: // R2_MERGEPEN
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 16: // R2_WHITE
        color = Qt::white;
        break;
    default:
        break;
    }
}

QPen MetafileDevice::pictureStroke() const {
    const GdiPen& gdi = m_state.pen;
    const std::uint32_t style = gdi.style & 0xF;
    // End cap or join bits mark a pen made for wide styled lines, also in a WMF.
    const bool geometric = (gdi.style & 0x10000) || (gdi.style & 0xFF00);
    const double scale = logicalScale().x();
    const double width = gdi.width * scale;
    QPen pen(gdi.color);
    const bool thin = width <= 1.5;
    pen.setWidthF(thin ? 1.0 : width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!thin) {
        const std::uint32_t cap = gdi.style & 0xF00;
        const std::uint32_t join = gdi.style & 0xF000;
        pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == 0x1000   ? Qt::BevelJoin
                         : join == 0x2000 ? Qt::MiterJoin
                                          : Qt::RoundJoin);
    }
    // Wide pens of the plain kind are drawn solid whatever their style.
    if (!thin && !geometric)
        return pen;
    switch (style) {
    case 1: // PS_DASH
        thin ? pen.setDashPattern({18, 6}) : pen.setStyle(Qt::DashLine);
        break;
    case 2: // PS_DOT
        thin ? pen.setDashPattern({3, 3}) : pen.setStyle(Qt::DotLine);
        break;
    case 3: // PS_DASHDOT
        thin ? pen.setDashPattern({9, 6, 3, 6}) : pen.setStyle(Qt::DashDotLine);
        break;
    case 4: // PS_DASHDOTDOT
        thin ? pen.setDashPattern({9, 3, 3, 3, 3, 3}) : pen.setStyle(Qt::DashDotDotLine);
        break;
    case 7: { // PS_USERSTYLE
        QVector<qreal> dashes;
        for (double dash : gdi.dashes)
            dashes.push_back(std::max(0.1, dash * (geometric ? scale : 1.0) / pen.widthF()));
        if (dashes.size() % 2)
            dashes.push_back(dashes.back());
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        break;
    }
    case 8: // PS_ALTERNATE
        pen.setDashPattern({1, 1});
        break;
    default:
        break;
    }
    return pen;
}

// ---- Work ------------------------------------------------------------------------------------

bool MetafileDevice::spend(const QRectF& pictureArea, qint64 extra) {
    if (m_setup.measure) {
        if (pictureArea.isValid() && !pictureArea.isEmpty())
            m_measured = m_measured.united(pictureArea);
        m_workLeft -= 64 + extra;
        return false;
    }
    const QRectF touched = pictureArea.intersected(QRectF(m_setup.picture));
    qint64 cost = 64 + extra;
    if (touched.isValid())
        cost += qint64(touched.width() + 1) * qint64(touched.height() + 1);
    m_workLeft -= cost;
    return m_workLeft >= 0;
}
