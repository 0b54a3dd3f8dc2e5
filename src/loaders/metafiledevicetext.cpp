// Text output of the metafile device: ExtTextOut with its alignment, advances, opaque and
// clipping rectangles, on a font of the picture's scale and the font's escapement.

#include "loaders/metafiledevice.h"
#include "loaders/symbolfont.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t TaUpdateCp = 1;
constexpr std::uint32_t TaRight = 2;
constexpr std::uint32_t TaCenter = 6;
constexpr std::uint32_t TaBottom = 8;
constexpr std::uint32_t TaBaseline = 24;
constexpr std::uint32_t EtoOpaque = 2;
constexpr std::uint32_t EtoClipped = 4;
constexpr std::uint32_t EtoGlyphIndex = 0x10;
constexpr std::uint32_t EtoPdy = 0x2000;
// Larger text cannot be on a picture this program shows.
constexpr double LargestPixelSize = 20000;

} // namespace

QFont MetafileDevice::pictureFont(double& angleDegrees) const {
    const GdiFont& gdi = m_state.font;
    const QTransform t = logicalToPicture();
    const QPointF scale = logicalScale();
    // Fonts without a face name fall back to Arial.
    QFont font(gdi.face.isEmpty() ? QStringLiteral("Arial") : gdi.face);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Height zero asks for a default size: 16 device units scaled by the length of the device
    // transform's y column.
    double pixels = std::fabs(double(gdi.height)) * scale.y();
    if (gdi.height == 0) {
        const QTransform& device = m_setup.deviceToPicture;
        pixels = 16 * std::hypot(device.m21(), device.m22());
    }
    pixels = std::clamp(pixels, 1.0, LargestPixelSize);
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    if (gdi.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(gdi.weight, 1, 1000)));
    font.setItalic(gdi.italic);
    font.setUnderline(gdi.underline);
    font.setStrikeOut(gdi.strikeOut);
    // A positive height is that of the character cell, a negative one that of the characters.
    if (gdi.height > 0) {
        // Rescales so the cell height comes out as asked. Asking 20 pixels of a face whose cell is
        // 24 at that size gives 400/24, about 16.67, rounded to 17.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(pixels * pixels / cell))));
    }
    if (gdi.width != 0) {
        // The width becomes a stretch percentage of the face's average character width: 6 pixels
        // wanted against an average of 8 gives 75.
        const double average = QFontMetricsF(font).averageCharWidth();
        const double wanted = std::fabs(double(gdi.width)) * scale.x();
        if (average > 0)
            font.setStretch(std::clamp(int(std::lround(100 * wanted / average)), 1, 4000));
    }
    // Text stays upright on mirrored axes; a rotating world transform turns it.
    angleDegrees = -gdi.escapement / 10.0;
    // The escapement, in tenths of a degree, is negated because picture y points down. Rotation is
    // read from the transform's shear using the magnitude of m11, so a mirrored x axis does not
    // flip the angle.
    if (t.m12() != 0 || t.m21() != 0)
        angleDegrees += std::atan2(t.m12(), std::fabs(t.m11())) * 180 / M_PI;
    return font;
}

void MetafileDevice::text(const TextRun& run) {
    const std::uint32_t align = m_state.textAlign;
    // With TA_UPDATECP the run starts at the current position and the given reference is ignored.
    const QPointF reference = (align & TaUpdateCp) ? m_state.position : run.reference;
    const QTransform t = logicalToPicture();
    const QPointF origin = t.map(reference);
    double angle = 0;
    const QFont font = pictureFont(angle);
    const QFontMetricsF metrics(font);
    const QPointF scale = logicalScale();

    // Pen positions of the characters along the baseline, in picture pixels.
    const bool pairs = run.options & EtoPdy;
    const qsizetype units = run.text.size();
    std::vector<QPointF> positions;
    QPointF pen;
    if (!run.advances.empty()) {
        positions.reserve(std::size_t(units) + 1);
        for (qsizetype i = 0; i < units; ++i) {
            positions.push_back(pen);
            // With ETO_PDY the advances are x,y pairs, so character i reads entries 2i and 2i+1.
            // Missing entries count as zero.
            const std::size_t at = std::size_t(i) * (pairs ? 2 : 1);
            const double dx = at < run.advances.size() ? run.advances[at] : 0;
            const double dy = pairs && at + 1 < run.advances.size() ? run.advances[at + 1] : 0;
            // The x advance keeps its own sign whatever the sign of the scale, while the y advance
            // is scaled and subtracted.
            pen += QPointF(std::fabs(dx * scale.x()) * (dx < 0 ? -1 : 1), -dy * scale.y());
        }
    } else {
        // Without advances, the run is as wide as the font measures it, plus the extra character
        // spacing for each UTF-16 unit.
        pen.setX(metrics.horizontalAdvance(run.text) +
                 double(m_state.textCharExtra) * scale.x() * double(units));
    }
    const double total = pen.x();

    double x = 0;
    // TA_CENTER shares its bits with TA_RIGHT, so it is tested whole first; a 100-pixel run then
    // starts at -50.
    if ((align & TaCenter) == TaCenter)
        x = -total / 2;
    else if (align & TaRight)
        x = -total;
    // By default the reference is the top of the cell, so the baseline lies one ascent below.
    // TA_BASELINE also contains the TA_BOTTOM bit, so it is tested first.
    double y = metrics.ascent();
    if ((align & TaBaseline) == TaBaseline)
        y = 0;
    else if (align & TaBottom)
        y = -metrics.descent();

    // The text's cell in placement coordinates, used both to charge the budget and to paint the
    // background.
    const QRectF cell(x, y - metrics.ascent(), std::fabs(total), metrics.height());
    QTransform placement;
    placement.translate(origin.x(), origin.y());
    placement.rotate(angle);
    if (!spend(placement.mapRect(cell), units))
        return;
    useClip();
    m_painter.save();
    // An opaque rectangle is filled in the background colour, in picture pixels, before the
    // placement is set.
    if (run.rect && (run.options & EtoOpaque))
        m_painter.fillPath(t.map([&] {
            QPainterPath box;
            box.addRect(run.rect->normalized());
            return box;
        }()),
                           m_state.backgroundColor);
    if (run.rect && (run.options & EtoClipped)) {
        QPainterPath box;
        box.addRect(run.rect->normalized());
        // The clipping rectangle narrows the device's clip when one exists and otherwise replaces
        // the painter's clip.
        m_painter.setClipPath(t.map(box), m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    m_painter.setTransform(placement);
    // Without ETO_OPAQUE, an opaque background mode fills the text cell instead.
    if (m_state.opaqueBackground && !(run.options & EtoOpaque))
        m_painter.fillRect(cell, m_state.backgroundColor);
    if (!(run.options & EtoGlyphIndex)) {
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setFont(font);
        m_painter.setPen(m_state.textColor);
        const QString shown =
            isSymbolFont(m_state.font.face) ? symbolToUnicode(run.text) : run.text;
        if (positions.empty()) {
            QFont spaced = font;
            if (m_state.textCharExtra != 0)
                spaced.setLetterSpacing(QFont::AbsoluteSpacing, m_state.textCharExtra * scale.x());
            m_painter.setFont(spaced);
            m_painter.drawText(QPointF(x, y), shown);
        } else {
            for (qsizetype i = 0; i < units; ++i) {
                // Each character is drawn at its own position. A surrogate pair is drawn whole at
                // its first unit's position, and its second unit is skipped.
                const qsizetype length = shown[i].isHighSurrogate() && i + 1 < units ? 2 : 1;
                m_painter.drawText(QPointF(x, y) + positions[std::size_t(i)], shown.mid(i, length));
                i += length - 1;
            }
        }
    }
    m_painter.restore();
    // The painter's clip was changed for this run, so the device's clip is applied again before
    // the next drawing.
    m_clipDirty = true;

    if (align & TaUpdateCp) {
        bool invertible = false;
        // The end of the run on the baseline is mapped back to logical units as the new current
        // position. A transform without an inverse leaves the position unchanged.
        const QTransform back = t.inverted(&invertible);
        if (invertible)
            m_state.position = back.map(placement.map(QPointF(x + total, 0)));
    }
}
