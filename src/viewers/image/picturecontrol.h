#pragma once

#include <QImage>
#include <QWidget>

class QMovie;

// The picture control: draws the loaded picture over its whole area or, while it fills the
// box (best fit), shrunk to fit and centred. The picture may have been decoded at a reduced
// scale; it always stands for a picture of `pictureSize()`. Sizes are device pixels, so at
// scale 1 one picture pixel is one screen pixel on any display.
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);
    ~PictureControl() override;

    // `fitted` is the picture already shrunk for the box, or null.
    void setPicture(const QImage& picture, QSize fullSize, const QImage& fitted = {});
    // A sharper decode of the picture shown.
    void replacePicture(const QImage& picture);
    // The picture turned or mirrored; `fullSize` is the size it now stands for.
    void transformPicture(const QImage& picture, QSize fullSize);
    void clearPicture();
    // Plays an animated picture from its file, frame by frame.
    void playAnimation(const QString& path);

    const QImage& picture() const { return m_picture; }
    QSize pictureSize() const { return m_fullSize; }
    bool isReduced() const { return !m_picture.isNull() && m_picture.size() != m_fullSize; }

    // Best fit: the control covers the box and draws the picture fitted into it.
    void setFillsBox(bool fills);
    bool fillsBox() const { return m_fillsBox; }

    // The picture's size on screen, in device pixels, as it is drawn now.
    QSize drawnDeviceSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF drawnRect() const;
    const QImage& sourceFor(QSize deviceSize);
    void stopAnimation();

    QImage m_picture;
    QSize m_fullSize;
    QImage m_fitted;
    QImage m_scaled; // the picture shrunk to the last size drawn
    QMovie* m_movie = nullptr;
    bool m_fillsBox = true;
};
