#pragma once

#include "loaders/gdiobjects.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

// What a device context holds while a metafile plays; SaveDC and RestoreDC copy it whole.
struct GdiState {
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    QColor textColor = Qt::black;
    QColor backgroundColor = Qt::white;
    bool opaqueBackground = true;
    std::uint32_t textAlign = 0;
    bool windingFill = false;
    int rop2 = 13; // R2_COPYPEN
    int textCharExtra = 0;
    bool clockwiseArcs = false;

    int mapMode = 1; // MM_TEXT
    QPointF windowOrg;
    QSizeF windowExt{1, 1};
    QPointF viewportOrg;
    QSizeF viewportExt{1, 1};
    QTransform world;

    // In picture pixels; none means the whole picture.
    std::optional<QPainterPath> clip;
    QPointF position; // logical
};

// A GDI device context drawn onto a picture with QPainter: the coordinate spaces, the object
// table, clipping, paths and the drawing operations both metafile players share. Coordinates
// are logical unless named otherwise; everything is drawn in picture pixels with an identity
// painter transform, so pen widths, hatch patterns and text sizes are the device's.
class MetafileDevice {
public:
    struct Setup {
        QRect picture;
        // From the metafile's device space to picture pixels.
        QTransform deviceToPicture;
        double deviceDpiX = 96;
        double deviceDpiY = 96;
        std::size_t objectSlots = 0;
        // Pixels the drawing operations may touch in all before playing stops.
        qint64 workBudget = 0;
        // Only gather the picture area the operations would touch, drawing nothing.
        bool measure = false;
    };
    MetafileDevice(QPainter& painter, const Setup& setup);

    GdiState& state() { return m_state; }
    bool exhausted() const { return m_workLeft < 0; }
    // What a measuring device found the operations would touch, in picture pixels.
    QRectF measured() const { return m_measured; }

    // Coordinate spaces.
    void setMapMode(int mode);
    void setWindowOrg(QPointF origin) { m_state.windowOrg = origin; }
    void setViewportOrg(QPointF origin) { m_state.viewportOrg = origin; }
    void setWindowExt(QSizeF extent);
    void setViewportExt(QSizeF extent);
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void modifyWorldTransform(const QTransform& transform, int mode);
    QTransform logicalToPicture() const;
    const QTransform& deviceToPicture() const { return m_setup.deviceToPicture; }
    // Picture pixels per logical unit along x and y.
    QPointF logicalScale() const;
    void saveDC();
    void restoreDC(int which);

    // The object table: WMF fills the lowest free slot, EMF names the slot.
    void addObject(GdiObject object);
    void setObject(std::uint32_t index, GdiObject object);
    const GdiObject* object(std::uint32_t index) const;
    void selectObject(std::uint32_t index);
    void deleteObject(std::uint32_t index);

    // Lines and shapes.
    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points);
    void polyBezierTo(const QPolygonF& points);
    void polygons(const std::vector<QPolygonF>& polygons);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    enum class ArcKind { Arc, Chord, Pie, ArcTo };
    void arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF point, QColor color);
    void fillRegion(const QPainterPath& region, const GdiBrush& brush);
    void frameRegion(const QPainterPath& region, const GdiBrush& brush, QSizeF stroke);
    void invertRegion(const QPainterPath& region);
    // PatBlt and the pattern-only raster operations of the blits.
    void patternBlit(const QRectF& box, std::uint32_t rop);
    void gradientRect(const QRectF& box, QColor from, QColor to, bool vertical);
    void gradientTriangle(const QPolygonF& triangle, QColor average);

    // ExtTextOut: the reference point, the text, optional advances in logical units (pairs of
    // x and y when ETO_PDY is set) and the optional opaque or clipping rectangle.
    struct TextRun {
        QPointF reference;
        QString text;
        std::vector<double> advances;
        std::uint32_t options = 0;
        std::optional<QRectF> rect;
    };
    void text(const TextRun& run);

    // A bitmap stretched into a logical rectangle; a negative width or height mirrors it.
    void drawBitmap(const QRectF& target, const QImage& bitmap, const QRectF& source,
                    std::uint32_t rop, double opacity = 1.0);
    // A bitmap placed at a logical point at its device size (SetDIBitsToDevice).
    void drawBitmapUnscaled(QPointF target, const QImage& bitmap, const QRectF& source);

    // Clipping; regions given in device units.
    void intersectClipRect(const QRectF& box);
    void excludeClipRect(const QRectF& box);
    void offsetClip(QPointF logicalOffset);
    // RGN_AND 1, OR 2, XOR 3, DIFF 4, COPY 5; no region with COPY removes the clip.
    void selectClipRegion(const std::optional<QPainterPath>& deviceRegion, int mode);
    void selectClipPath(int mode);

    // Paths.
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void widenPath();

private:
    void continueFigure(const QPainterPath& path);
    QPointF toPicture(QPointF point) const { return logicalToPicture().map(point); }
    void draw(const QPainterPath& logical, bool fill, bool stroke);
    void paint(const QPainterPath& picture, bool fill, bool stroke);
    void paintFill(const QPainterPath& picture, const GdiBrush& brush);
    void startFigure();
    QPen pictureStroke() const;
    void applyRop2(QPainter::CompositionMode& mode, QColor& color) const;
    void useClip();
    void blit(const QTransform& sourceToPicture, const QImage& bitmap, const QRectF& source,
              std::uint32_t rop, double opacity);
    void combineClip(const QPainterPath& region, int mode);
    bool spend(const QRectF& pictureArea, qint64 extra = 0);
    void fitIsotropic();
    QPainterPath arcPath(ArcKind kind, const QRectF& box, QPointF start, QPointF end) const;
    void drawGlyphs(const TextRun& run, const QFont& font, QPointF origin, double angle);
    QFont pictureFont(double& angleDegrees) const;
    QString decodedFace() const;

    QPainter& m_painter;
    Setup m_setup;
    GdiState m_state;
    std::vector<GdiState> m_saved;
    std::vector<GdiObject> m_objects;
    bool m_clipDirty = true;
    bool m_inPath = false;
    bool m_figureOpen = false;
    QPainterPath m_path; // picture pixels
    qint64 m_workLeft = 0;
    QRectF m_measured;
};
