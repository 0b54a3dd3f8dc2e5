/*
 * Gathers a \pict group's data and size words, decodes PNG and JPEG data into a QImage, and works
 * out the size in pixels to show the picture at. For data it cannot decode, it draws a grey
 * placeholder. Hex text and binary runs both end in appendBinary(), which caps the total at
 * kMaxDataSize. Once the cap is passed, the data is cleared, every later append is ignored and
 * decode() returns a null image.
 */
#include "rtfpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace {

// 1440 twips per inch divided by 96 pixels per inch gives 15.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kMaxDisplaySide = 10000.0;
constexpr int kMaxPlaceholderSide = 512;
constexpr double kDefaultSide = 96.0;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The percentage is capped at 10000, and zero or negative values leave the side unchanged. For
// example, 200 and 96 give 192.
double scaled(double side, int percent) {
    return percent > 0 ? side * std::min(percent, 10000) / 100.0 : side;
}

} // namespace

// Characters that are not hex digits, such as spaces and line breaks, are skipped. An odd digit
// waits in m_pendingNibble across calls, so "4" in one chunk and "1" in the next still make the
// byte 0x41.
void RtfPicture::appendHex(QByteArrayView text) {
    if (m_truncated)
        return;
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (const char c : text) {
        const int value = hexValue(c);
        if (value < 0)
            continue;
        if (m_pendingNibble < 0) {
            m_pendingNibble = value;
        } else {
            bytes.append(static_cast<char>(m_pendingNibble * 16 + value));
            m_pendingNibble = -1;
        }
    }
    appendBinary(bytes);
}

void RtfPicture::appendBinary(QByteArrayView data) {
    if (m_truncated)
        return;
    // Passing the limit discards the data collected so far as well as this chunk.
    if (m_data.size() + data.size() > kMaxDataSize) {
        m_truncated = true;
        m_data.clear();
        return;
    }
    m_data.append(data);
}

QImage RtfPicture::decode() const {
    if (m_truncated)
        return {};
    // Some writers leave out the blip kind; the data's signature still tells.
    const char* format = nullptr;
    // The signature is checked only when no kind was given. Metafiles and bitmaps return a null
    // image, which leaves them to the placeholder.
    if (m_kind == Kind::Png || (m_kind == Kind::Unknown && m_data.startsWith("\x89PNG")))
        format = "png";
    else if (m_kind == Kind::Jpeg || (m_kind == Kind::Unknown && m_data.startsWith("\xFF\xD8")))
        format = "jpeg";
    if (!format)
        return {};
    QBuffer buffer;
    buffer.setData(m_data);
    QImageReader reader(&buffer, format);
    return reader.read();
}

// Each side prefers the goal size in twips, then the stored size, then the image's own size. For
// example, picwgoal 1440 gives 96 px, and a metafile with picw 2540 also gives 96 px.
QSizeF RtfPicture::displaySize(const QImage& image) const {
    // \picw and \pich count pixels for bitmaps but hundredths of a millimetre for metafiles.
    const double unit = m_kind == Kind::Metafile ? 96.0 / 2540.0 : 1.0;
    auto side = [&](int goal, int stored, int natural) {
        if (goal > 0)
            return goal / kTwipsPerPixel;
        if (stored > 0)
            return stored * unit;
        return natural > 0 ? double(natural) : 0.0;
    };
    double width = side(m_goalWidth, m_width, image.width());
    double height = side(m_goalHeight, m_height, image.height());
    // With one side known, the image's shape gives the other.
    if (width <= 0 && height > 0 && !image.isNull())
        width = height * image.width() / image.height();
    if (height <= 0 && width > 0 && !image.isNull())
        height = width * image.height() / image.width();
    if (width <= 0)
        width = kDefaultSide;
    if (height <= 0)
        height = kDefaultSide;
    // Scaling happens after the defaults, and each side is then held between 1 and 10000 pixels.
    return {std::clamp(scaled(width, m_scaleX), 1.0, kMaxDisplaySide),
            std::clamp(scaled(height, m_scaleY), 1.0, kMaxDisplaySide)};
}

// Each side is held between 2 and 512 pixels. The border rectangle is shrunk by one so that its
// right and bottom edges fall inside the image.
QImage RtfPicture::placeholder(QSize size) {
    QImage image(size.boundedTo({kMaxPlaceholderSide, kMaxPlaceholderSide}).expandedTo({2, 2}),
                 QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&image);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}
