#pragma once

#include <QImage>

// Quarter turns and mirrorings of a picture's pixels.
namespace PictureTransforms {

enum class Operation { RotateLeft, RotateRight, FlipVertical, FlipHorizontal };

// Turns a picture held at 24 or 32 bits per pixel row by row; other pictures are widened to
// that depth first.
QImage RotateByScanLines(const QImage& picture, int depth, bool right);

// Any operation on a picture of any depth, its pixel format and colour table kept.
QImage TransformByPixels(const QImage& picture, Operation operation);

} // namespace PictureTransforms

// What has been done to a picture since it was loaded, reduced to a mirroring followed by
// quarter turns to the right, so that a sharper decode of the same file can be brought to
// the same orientation.
class PictureOrientation {
public:
    void apply(PictureTransforms::Operation operation);
    QImage applyTo(const QImage& picture) const;
    QSize applyTo(QSize size) const;
    bool isIdentity() const { return !m_mirrored && m_turnsRight == 0; }

private:
    bool m_mirrored = false; // left-right, done first
    int m_turnsRight = 0;
};
