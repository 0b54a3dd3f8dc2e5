// Bitmaps on the metafile device: the blits with the raster operations drawing programs use.

#include "loaders/metafiledevice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t SrcErase = 0x00440328;
constexpr std::uint32_t NotSrcCopy = 0x00330008;
constexpr std::uint32_t NotSrcErase = 0x001100A6;
constexpr std::uint32_t MergePaint = 0x00BB0226;
constexpr std::uint32_t DestinationOnly = 0x00AA0029;
// Monochrome masks: one colour of the source takes the brush, the other leaves the picture.
constexpr std::uint32_t BrushWhereBlack = 0x00B8074A;
constexpr std::uint32_t BrushWhereWhite = 0x00E20746;

// The raster operations that use no source bitmap.
bool usesNoSource(std::uint32_t rop) {
    // The high word's low byte is the operation's truth table over pattern, source and destination
    // bits, with the source set in the 0xCC positions. If those bits, shifted onto the 0x33
    // positions, match, the source never changes the result. PATCOPY 0xF0 gives 0x30 on both
    // sides; SRCCOPY 0xCC gives 0x33 against 0.
    const std::uint32_t code = rop >> 16;
    return ((code >> 2) & 0x33) == (code & 0x33);
}

// Pixels darker than mid grey count as black. The matching colour becomes opaque brush colour and
// every other pixel stays transparent, so drawing the mask over the picture leaves those pixels as
// they were.
QImage brushMask(const QImage& source, QColor brush, bool whereBlack) {
    QImage mask(source.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((qGray(in[x]) < 128) == whereBlack)
                out[x] = brush.rgba();
    }
    return mask;
}

} // namespace

void MetafileDevice::drawBitmap(const QRectF& target, const QImage& bitmap, const QRectF& source,
                                std::uint32_t rop, double opacity) {
    // This operation keeps the destination as it is, so nothing is drawn.
    if (rop == DestinationOnly)
        return;
    if (usesNoSource(rop)) {
        patternBlit(target, rop);
        return;
    }
    if (bitmap.isNull())
        return;
    // Only the part of the source inside the bitmap is drawn. A zero source width or height would
    // divide by zero in the placement below.
    const QRectF area = source.intersected(QRectF(bitmap.rect()));
    if (area.isEmpty() || source.width() == 0 || source.height() == 0)
        return;
    const QTransform t = logicalToPicture();
    const QPointF origin = t.map(target.topLeft());
    const QPointF across = t.map(target.topRight()) - origin;
    const QPointF down = t.map(target.bottomLeft()) - origin;
    // Maps the source rectangle onto the unit square and that onto the parallelogram spanned by
    // the target's mapped corners, so logical mirroring and rotation carry over. With source
    // (10,0,20,10), origin (100,50), across (40,0) and down (0,-20), source point (30,10) becomes
    // (1,1) and then (140,30).
    const QTransform placement =
        QTransform::fromTranslate(-source.x(), -source.y()) *
        QTransform::fromScale(1 / source.width(), 1 / source.height()) *
        QTransform(across.x(), across.y(), down.x(), down.y(), origin.x(), origin.y());
    blit(placement, bitmap, area, rop, opacity);
}

void MetafileDevice::drawBitmapUnscaled(QPointF target, const QImage& bitmap,
                                        const QRectF& source) {
    const QRectF area = source.intersected(QRectF(bitmap.rect()));
    if (area.isEmpty())
        return;
    const QPointF origin = logicalToPicture().map(target);
    const QTransform& device = m_setup.deviceToPicture;
    // Scales by the device-to-picture diagonal only, so one bitmap pixel covers one device pixel
    // whatever the logical mapping. With m11 at 0.5, a 200-pixel-wide bitmap spans 100 picture
    // pixels.
    const QTransform placement = QTransform::fromTranslate(-source.x(), -source.y()) *
                                 QTransform::fromScale(device.m11(), device.m22()) *
                                 QTransform::fromTranslate(origin.x(), origin.y());
    blit(placement, bitmap, area, SrcCopy, 1.0);
}

void MetafileDevice::blit(const QTransform& sourceToPicture, const QImage& bitmap,
                          const QRectF& source, std::uint32_t rop, double opacity) {
    // The cost is the picture area plus one unit per source pixel; once the budget is spent the
    // blit is dropped.
    if (!spend(sourceToPicture.mapRect(source), qint64(source.width() * source.height())))
        return;
    QImage image = bitmap;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Operations without a case here, SRCCOPY among them, draw the image with plain source-over
    // compositing.
    switch (rop) {
    case SrcPaint:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case SrcAnd:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case SrcInvert:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case SrcErase:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case NotSrcCopy:
        image = bitmap.convertToFormat(QImage::Format_RGB32);
        image.invertPixels();
        break;
    case NotSrcErase:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case MergePaint:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case BrushWhereBlack:
    case BrushWhereWhite:
        image = brushMask(bitmap, m_state.brush.color, rop == BrushWhereBlack);
        break;
    default:
        break;
    }
    // Any raster operation mode gets an image without an alpha channel.
    if (mode != QPainter::CompositionMode_SourceOver && image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    useClip();
    m_painter.save();
    m_painter.setTransform(sourceToPicture);
    m_painter.setCompositionMode(mode);
    m_painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
    // Smoothing is used only when the source is scaled or turned and drawn by plain compositing;
    // unscaled copies and raster operations keep exact pixel values.
    const bool scaled = std::fabs(std::fabs(sourceToPicture.m11()) - 1) > 1e-6 ||
                        std::fabs(std::fabs(sourceToPicture.m22()) - 1) > 1e-6 ||
                        sourceToPicture.m12() != 0 || sourceToPicture.m21() != 0;
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform,
                            scaled && mode == QPainter::CompositionMode_SourceOver);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // The painter maps source coordinates to picture pixels, so drawing the source rectangle at
    // its own top-left lands it on the target.
    m_painter.drawImage(source.topLeft(), image, source);
    m_painter.restore();
}
