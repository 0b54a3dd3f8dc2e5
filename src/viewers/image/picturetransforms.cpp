#include "viewers/image/picturetransforms.h"

#include <algorithm>
#include <cstring>

namespace PictureTransforms {
namespace {

// Copies whole pixels of `bytes` bytes; tiles keep both pictures' rows in the cache. A fixed
// size lets the copy of one pixel compile to a move.
template <int FixedBytes>
void rotateBytes(const QImage& source, QImage& target, bool right, int bytes = FixedBytes) {
    if constexpr (FixedBytes > 0)
        bytes = FixedBytes;
    const int width = source.width();
    const int height = source.height();
    constexpr int tile = 64;
    for (int top = 0; top < height; top += tile) {
        for (int left = 0; left < width; left += tile) {
            for (int y = top; y < std::min(top + tile, height); ++y) {
                const uchar* row = source.constScanLine(y);
                for (int x = left; x < std::min(left + tile, width); ++x) {
                    const int targetRow = right ? x : width - 1 - x;
                    const int targetColumn = right ? height - 1 - y : y;
                    std::memcpy(target.scanLine(targetRow) + targetColumn * bytes, row + x * bytes,
                                bytes);
                }
            }
        }
    }
}

// One- and other sub-byte pixels go through their indexes.
void rotateIndexes(const QImage& source, QImage& target, bool right) {
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int targetRow = right ? x : width - 1 - x;
            const int targetColumn = right ? height - 1 - y : y;
            target.setPixel(targetColumn, targetRow, source.pixelIndex(x, y));
        }
    }
}

QImage rotated(const QImage& source, bool right) {
    QImage target(source.height(), source.width(), source.format());
    if (target.isNull())
        return {};
    target.setColorTable(source.colorTable());
    target.setDotsPerMeterX(source.dotsPerMeterY());
    target.setDotsPerMeterY(source.dotsPerMeterX());
    switch (source.depth()) {
    case 8:
        rotateBytes<1>(source, target, right);
        break;
    case 24:
        rotateBytes<3>(source, target, right);
        break;
    case 32:
        rotateBytes<4>(source, target, right);
        break;
    default:
        if (source.depth() % 8 == 0)
            rotateBytes<0>(source, target, right, source.depth() / 8);
        else
            rotateIndexes(source, target, right);
    }
    return target;
}

} // namespace

QImage RotateByScanLines(const QImage& picture, int depth, bool right) {
    const QImage::Format format = depth == 24                 ? QImage::Format_RGB888
                                  : picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32;
    return rotated(picture.format() == format ? picture : picture.convertToFormat(format), right);
}

QImage TransformByPixels(const QImage& picture, Operation operation) {
    switch (operation) {
    case Operation::RotateLeft:
        return rotated(picture, false);
    case Operation::RotateRight:
        return rotated(picture, true);
    case Operation::FlipVertical:
        return picture.mirrored(false, true);
    case Operation::FlipHorizontal:
        return picture.mirrored(true, false);
    }
    return picture;
}

} // namespace PictureTransforms

using PictureTransforms::Operation;

// A left-right mirror moved in front of quarter turns turns them the other way; an up-down
// mirror is a left-right one and a half turn.
void PictureOrientation::apply(Operation operation) {
    switch (operation) {
    case Operation::RotateLeft:
        m_turnsRight = (m_turnsRight + 3) % 4;
        break;
    case Operation::RotateRight:
        m_turnsRight = (m_turnsRight + 1) % 4;
        break;
    case Operation::FlipHorizontal:
        m_turnsRight = (4 - m_turnsRight) % 4;
        m_mirrored = !m_mirrored;
        break;
    case Operation::FlipVertical:
        m_turnsRight = (6 - m_turnsRight) % 4;
        m_mirrored = !m_mirrored;
        break;
    }
}

QImage PictureOrientation::applyTo(const QImage& picture) const {
    QImage result = m_mirrored ? picture.mirrored(true, false) : picture;
    if (m_turnsRight == 3)
        return PictureTransforms::TransformByPixels(result, Operation::RotateLeft);
    for (int turn = 0; turn < m_turnsRight; ++turn)
        result = PictureTransforms::TransformByPixels(result, Operation::RotateRight);
    return result;
}

QSize PictureOrientation::applyTo(QSize size) const {
    return m_turnsRight % 2 ? size.transposed() : size;
}
