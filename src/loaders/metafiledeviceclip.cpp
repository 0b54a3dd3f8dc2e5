// Clipping and paths of the metafile device: clip regions are kept in picture pixels and
// combined as GDI combines regions; paths are gathered in picture pixels while a bracket is open.

#include "loaders/metafiledevice.h"

#include <QPainterPathStroker>

namespace {

QPainterPath rectPath(const QRectF& box) {
    QPainterPath path;
    // Normalizing lets boxes with a negative width or height still clip.
    path.addRect(box.normalized());
    return path;
}

} // namespace

// ---- Clipping -------------------------------------------------------------------------------

void MetafileDevice::useClip() {
    // The painter's clip is set lazily, only when the state's clip has changed since it was last
    // applied.
    if (!m_clipDirty)
        return;
    if (m_state.clip)
        m_painter.setClipPath(*m_state.clip);
    else
        m_painter.setClipping(false);
    m_clipDirty = false;
}

void MetafileDevice::combineClip(const QPainterPath& region, int mode) {
    QPainterPath current;
    if (m_state.clip) {
        current = *m_state.clip;
    } else {
        // With no clip, a rectangle one pixel larger than the picture on each side stands for the
        // whole picture, so AND, DIFF and XOR have something to combine with.
        current.addRect(QRectF(m_setup.picture).adjusted(-1, -1, 1, 1));
    }
    // Combining paths costs about the product of their sizes.
    if (!spend({}, qint64(current.elementCount() + 1) * (region.elementCount() + 1)))
        return;
    switch (mode) {
    case 1: // RGN_AND
        m_state.clip = current.intersected(region);
        break;
    case 2: // RGN_OR
        m_state.clip = current.united(region);
        break;
    case 3: // RGN_XOR
        // XOR keeps what lies in exactly one of the two regions.
        m_state.clip = current.united(region).subtracted(current.intersected(region));
        break;
    case 4: // RGN_DIFF
        m_state.clip = current.subtracted(region);
        break;
    case 5: // RGN_COPY
        m_state.clip = region;
        break;
    default:
        // Unknown modes leave the clip and its dirty flag untouched.
        return;
    }
    m_clipDirty = true;
}

void MetafileDevice::intersectClipRect(const QRectF& box) {
    combineClip(logicalToPicture().map(rectPath(box)), 1);
}

void MetafileDevice::excludeClipRect(const QRectF& box) {
    combineClip(logicalToPicture().map(rectPath(box)), 4);
}

void MetafileDevice::offsetClip(QPointF logicalOffset) {
    if (!m_state.clip)
        return;
    const QTransform t = logicalToPicture();
    // Taking the difference of the mapped offset and mapped origin drops the translation and keeps
    // only scale and rotation. With a scale of 2 and an origin at 100, an offset of (5,0) moves
    // the clip by (10,0).
    const QPointF shift = t.map(logicalOffset) - t.map(QPointF());
    m_state.clip->translate(shift);
    m_clipDirty = true;
}

void MetafileDevice::selectClipRegion(const std::optional<QPainterPath>& deviceRegion, int mode) {
    // Without a region only RGN_COPY has an effect: it removes the clip. Other modes leave the
    // clip as it is.
    if (!deviceRegion) {
        if (mode == 5) {
            m_state.clip.reset();
            m_clipDirty = true;
        }
        return;
    }
    combineClip(m_setup.deviceToPicture.map(*deviceRegion), mode);
}

void MetafileDevice::selectClipPath(int mode) {
    // The gathered path is already in picture pixels. It takes the device's fill mode and is
    // discarded afterwards, which also ends the bracket.
    QPainterPath region = m_path;
    region.setFillRule(m_state.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    combineClip(region, mode);
    abortPath();
}

// ---- Paths ----------------------------------------------------------------------------------

void MetafileDevice::beginPath() {
    m_path = QPainterPath();
    m_inPath = true;
    m_figureOpen = false;
}

void MetafileDevice::abortPath() {
    m_path = QPainterPath();
    m_inPath = false;
    m_figureOpen = false;
}

void MetafileDevice::closeFigure() {
    if (m_inPath) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

void MetafileDevice::fillPath() {
    // Each of these closes the bracket before painting the gathered path, then empties it.
    m_inPath = false;
    paint(m_path, true, false);
    abortPath();
}

void MetafileDevice::strokePath() {
    m_inPath = false;
    paint(m_path, false, true);
    abortPath();
}

void MetafileDevice::strokeAndFillPath() {
    m_inPath = false;
    paint(m_path, true, true);
    abortPath();
}

void MetafileDevice::widenPath() {
    // With a null pen the path stays unchanged; otherwise it is replaced by the outline the
    // current pen would stroke.
    if (m_state.pen.isNull())
        return;
    QPainterPathStroker stroker(pictureStroke());
    m_path = stroker.createStroke(m_path);
}
