#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSizeF>

// The data and size of one \pict, collected while its group is read.
class RtfPicture {
public:
    enum class Kind { Unknown, Png, Jpeg, Metafile, Bitmap };

    // Encoded picture data beyond this is dropped, and the picture shown as a placeholder.
    static constexpr qsizetype kMaxDataSize = 32 * 1024 * 1024;

    void setKind(Kind kind) { m_kind = kind; }
    void setWidth(int value) { m_width = value; }
    void setHeight(int value) { m_height = value; }
    void setGoalWidth(int twips) { m_goalWidth = twips; }
    void setGoalHeight(int twips) { m_goalHeight = twips; }
    void setScaleX(int percent) { m_scaleX = percent; }
    void setScaleY(int percent) { m_scaleY = percent; }

    // Hex digits may be split across runs and mixed with white space.
    void appendHex(QByteArrayView text);
    void appendBinary(QByteArrayView data);

    // The decoded PNG or JPEG; null for other kinds and for broken or oversized data.
    QImage decode() const;
    // The size to show the picture at in pixels: the goal size, else the stored size, else the
    // image's own, scaled; kept within bounds a layout can handle.
    QSizeF displaySize(const QImage& image) const;
    // A grey framed box that stands in for pictures that cannot be shown.
    static QImage placeholder(QSize size);

private:
    Kind m_kind = Kind::Unknown;
    int m_width = 0;
    int m_height = 0;
    int m_goalWidth = 0;
    int m_goalHeight = 0;
    int m_scaleX = 100;
    int m_scaleY = 100;
    QByteArray m_data;
    int m_pendingNibble = -1;
    bool m_truncated = false;
};
