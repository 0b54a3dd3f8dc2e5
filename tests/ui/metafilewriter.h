#pragma once

// Small writers of Windows metafiles for tests: records are added as the values of their fields.

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>
#include <initializer_list>

inline void putU16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void putU32(QByteArray& out, std::int64_t value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline void putColour(QByteArray& out, QColor colour) {
    out.append(char(colour.red()));
    out.append(char(colour.green()));
    out.append(char(colour.blue()));
    out.append(char(0));
}

// A packed bottom-up 24-bit DIB: a BITMAPINFOHEADER and the rows, the last row first.
inline QByteArray packedDib(int width, int height, std::initializer_list<QColor> topDownPixels) {
    QByteArray dib;
    putU32(dib, 40);
    putU32(dib, width);
    putU32(dib, height);
    putU16(dib, 1);
    putU16(dib, 24);
    for (int i = 0; i < 6; ++i)
        putU32(dib, 0);
    const QColor* pixels = topDownPixels.begin();
    for (int row = height - 1; row >= 0; --row) {
        QByteArray line;
        for (int x = 0; x < width; ++x) {
            const QColor c = pixels[row * width + x];
            line.append(char(c.blue()));
            line.append(char(c.green()));
            line.append(char(c.red()));
        }
        while (line.size() % 4)
            line.append(char(0));
        dib.append(line);
    }
    return dib;
}

class WmfWriter {
public:
    // Placeable when a bounding box is given (in logical units, `inch` of them to the inch).
    WmfWriter() = default;
    WmfWriter(QRect box, int inch) : m_placeable(true), m_box(box), m_inch(inch) {}

    // Fields are 16-bit words in the order the file stores them.
    WmfWriter& words(int function, std::initializer_list<int> values) {
        QByteArray params;
        for (int value : values)
            putU16(params, value);
        return record(function, params);
    }
    WmfWriter& record(int function, const QByteArray& params) {
        QByteArray padded = params;
        if (padded.size() % 2)
            padded.append(char(0));
        putU32(m_records, 3 + padded.size() / 2);
        putU16(m_records, function);
        m_records.append(padded);
        ++m_objects;
        return *this;
    }

    WmfWriter& solidBrush(QColor colour) {
        QByteArray params;
        putU16(params, 0);
        putColour(params, colour);
        putU16(params, 0);
        return record(0x02FC, params);
    }
    WmfWriter& pen(int style, int width, QColor colour) {
        QByteArray params;
        putU16(params, style);
        putU16(params, width);
        putU16(params, 0);
        putColour(params, colour);
        return record(0x02FA, params);
    }
    WmfWriter& font(int height, const QByteArray& face) {
        QByteArray params;
        putU16(params, height);
        for (int i = 0; i < 4; ++i)
            putU16(params, 0);
        params.append(QByteArray(8, '\0'));
        params.append(face.leftJustified(32, '\0', true));
        return record(0x02FB, params);
    }
    WmfWriter& select(int index) { return words(0x012D, {index}); }
    WmfWriter& rectangle(int left, int top, int right, int bottom) {
        return words(0x041B, {bottom, right, top, left});
    }
    WmfWriter& polyPolygon(std::initializer_list<std::initializer_list<QPoint>> polygons) {
        QByteArray params;
        putU16(params, int(polygons.size()));
        for (const auto& polygon : polygons)
            putU16(params, int(polygon.size()));
        for (const auto& polygon : polygons)
            for (const QPoint& point : polygon) {
                putU16(params, point.x());
                putU16(params, point.y());
            }
        return record(0x0538, params);
    }
    WmfWriter& textOut(int x, int y, const QByteArray& text) {
        QByteArray params;
        putU16(params, int(text.size()));
        params.append(text);
        if (text.size() % 2)
            params.append(char(0));
        putU16(params, y);
        putU16(params, x);
        return record(0x0521, params);
    }
    WmfWriter& stretchDib(QRect target, QSize source, const QByteArray& dib) {
        QByteArray params;
        putU32(params, 0x00CC0020);
        for (int value : {0, source.height(), source.width(), 0, 0, target.height(), target.width(),
                          target.y(), target.x()})
            putU16(params, value);
        params.append(dib);
        return record(0x0F43, params);
    }

    QByteArray bytes() const {
        QByteArray out;
        if (m_placeable) {
            putU32(out, 0x9AC6CDD7);
            putU16(out, 0);
            for (int value : {m_box.left(), m_box.top(), m_box.left() + m_box.width(),
                              m_box.top() + m_box.height(), m_inch})
                putU16(out, value);
            putU32(out, 0);
            putU16(out, 0);
        }
        putU16(out, 1);
        putU16(out, 9);
        putU16(out, 0x300);
        putU32(out, (18 + m_records.size() + 6) / 2);
        putU16(out, m_objects);
        putU32(out, 0);
        putU16(out, 0);
        out.append(m_records);
        putU32(out, 3);
        putU16(out, 0);
        return out;
    }

private:
    bool m_placeable = false;
    QRect m_box;
    int m_inch = 1440;
    QByteArray m_records;
    int m_objects = 0;
};

// An EMF whose reference device has 96 pixels to the inch, so device pixels are picture pixels.
class EmfWriter {
public:
    // The frame in device pixels.
    explicit EmfWriter(QRect frame) : m_frame(frame) {}

    // Fields after the type and size, as 32-bit values.
    EmfWriter& values(int type, std::initializer_list<std::int64_t> fields) {
        QByteArray params;
        for (std::int64_t value : fields)
            putU32(params, value);
        return record(type, params);
    }
    EmfWriter& record(int type, const QByteArray& params) {
        putU32(m_records, type);
        putU32(m_records, 8 + params.size());
        m_records.append(params);
        ++m_count;
        return *this;
    }

    EmfWriter& solidBrush(int index, QColor colour) {
        QByteArray params;
        putU32(params, index);
        putU32(params, 0);
        putColour(params, colour);
        putU32(params, 0);
        return record(39, params);
    }
    EmfWriter& nullPen() { return values(37, {0x80000008}); }
    EmfWriter& select(std::int64_t index) { return values(37, {index}); }
    EmfWriter& rectangle(int left, int top, int right, int bottom) {
        return values(43, {left, top, right, bottom});
    }
    EmfWriter& font(int index, int height, const QString& face) {
        QByteArray params;
        putU32(params, index);
        putU32(params, height);
        for (int i = 0; i < 4; ++i)
            putU32(params, i == 3 ? 400 : 0);
        putU32(params, 0);
        putU32(params, 0);
        for (int i = 0; i < 32; ++i)
            putU16(params, i < face.size() ? face[i].unicode() : 0);
        return record(82, params);
    }
    EmfWriter& textOut(int x, int y, const QString& text) {
        QByteArray params;
        for (int i = 0; i < 4; ++i)
            putU32(params, 0); // bounds
        putU32(params, 1);     // GM_COMPATIBLE
        putU32(params, 0);
        putU32(params, 0);
        putU32(params, x);
        putU32(params, y);
        putU32(params, text.size());
        putU32(params, 76); // the string follows the fixed fields
        putU32(params, 0);  // options
        for (int i = 0; i < 4; ++i)
            putU32(params, 0);
        putU32(params, 0); // no advances
        for (QChar c : text)
            putU16(params, c.unicode());
        while (params.size() % 4)
            params.append(char(0));
        return record(84, params);
    }
    EmfWriter& stretchDiBits(QRect target, QSize source, const QByteArray& dib) {
        const int infoSize = 40;
        QByteArray params;
        for (int i = 0; i < 4; ++i)
            putU32(params, 0); // bounds
        for (std::int64_t value :
             {std::int64_t(target.x()), std::int64_t(target.y()), std::int64_t(0), std::int64_t(0),
              std::int64_t(source.width()), std::int64_t(source.height()), std::int64_t(80),
              std::int64_t(infoSize), std::int64_t(80 + infoSize),
              std::int64_t(dib.size() - infoSize), std::int64_t(0), std::int64_t(0x00CC0020),
              std::int64_t(target.width()), std::int64_t(target.height())})
            putU32(params, value);
        params.append(dib);
        return record(81, params);
    }

    QByteArray bytes() const {
        QByteArray out;
        const auto frameInHundredthsOfMm = [](int pixels) { return pixels * 2540 / 96; };
        putU32(out, 1);
        putU32(out, 108);
        for (int value : {m_frame.left(), m_frame.top(), m_frame.right(), m_frame.bottom()})
            putU32(out, value);
        for (int value : {m_frame.left(), m_frame.top(), m_frame.left() + m_frame.width(),
                          m_frame.top() + m_frame.height()})
            putU32(out, frameInHundredthsOfMm(value));
        putU32(out, 0x464D4520);
        putU32(out, 0x10000);
        putU32(out, 108 + m_records.size() + 20);
        putU32(out, m_count + 2);
        putU16(out, 16); // handles
        putU16(out, 0);
        putU32(out, 0);
        putU32(out, 0);
        putU32(out, 0);
        putU32(out, 960); // device pixels
        putU32(out, 960);
        putU32(out, 254); // millimetres
        putU32(out, 254);
        putU32(out, 0);
        putU32(out, 0);
        putU32(out, 0);
        putU32(out, 254000); // micrometres
        putU32(out, 254000);
        out.append(m_records);
        for (std::int64_t value : {14, 20, 0, 16, 20})
            putU32(out, value);
        return out;
    }

private:
    QRect m_frame;
    QByteArray m_records;
    int m_count = 0;
};
