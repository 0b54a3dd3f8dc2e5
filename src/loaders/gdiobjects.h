#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <variant>

// The drawing objects a metafile creates, selects and deletes, as GDI describes them.

struct GdiPen {
    // PS_* style bits: the low four the line style, then end cap, join and geometric flag.
    std::uint32_t style = 0;
    // In logical units; 0 is one device pixel.
    double width = 0;
    QColor color = Qt::black;
    // PS_USERSTYLE dashes, in logical units.
    QVector<double> dashes;

    bool isNull() const { return (style & 0xF) == 5; }
};

struct GdiBrush {
    enum class Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Kind::Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct GdiFont {
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    QString face;
};

// A region in logical units (WMF regions and EMF region records).
struct GdiRegion {
    QPainterPath path;
};

// Palettes take a slot of the object table but change nothing on a true-colour picture.
struct GdiPalette {};

using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont, GdiRegion, GdiPalette>;
