#pragma once

#include <QImage>
#include <QWidget>

class MediaGlView;
class MediaTagView;
struct mpv_handle;

// The picture area of the player, black: the video at its own size, centred and fitted down
// (keeping its aspect) when larger than the area; an audio file's cover the same way, or its
// tags where it has none. Drawn with OpenGL where a context can be made, else by software.
class MediaPicture : public QWidget {
    Q_OBJECT
public:
    MediaPicture(mpv_handle* mpv, QWidget* parent);

    // Whether this process can make OpenGL contexts; found once.
    static bool openGlAvailable();
    bool usesOpenGl() const { return m_glView != nullptr; }
    // mpv's OpenGL renderer can only be made once the area is shown, and video set up before
    // it exists would be dropped: a file must wait to be loaded until then.
    bool waitsForRenderer() const;

    // The size of the video or cover, empty for none: the tags are shown then.
    void setVideoSize(const QSize& size);
    QSize videoSize() const { return m_videoSize; }
    QRect videoRect() const;
    // A new file starts: a frame drawn before is not its own.
    void forgetFrame();
    void setTags(const QVariantMap& tags, const QString& fileName);
    QString tagText() const;
    // The video as shown, or the whole area where there is none.
    QImage grabPicture();

signals:
    void clicked();
    // A video frame was drawn, and the view has its size.
    void frameDrawn();
    // What waitsForRenderer() waited for has happened.
    void rendererReady();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();
    void onFrameDrawn();

    MediaGlView* m_glView = nullptr;
    QWidget* m_view = nullptr;
    MediaTagView* m_tags = nullptr;
    QSize m_videoSize;
    bool m_frameHidden = false; // a frame was drawn while the view had no size
};
