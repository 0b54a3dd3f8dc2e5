#pragma once

#include <QImage>
#include <QWidget>

struct mpv_handle;
struct mpv_render_context;

// The video drawn by mpv's software renderer into an image that the widget paints: the
// fallback where no OpenGL context can be made (a display without GL, the offscreen platform).
// Slow for large pictures, as mpv scales and converts on one core, but it plays.
class MediaSoftView : public QWidget {
    Q_OBJECT
public:
    MediaSoftView(mpv_handle* mpv, QWidget* parent);
    ~MediaSoftView() override;

signals:
    // A video frame, not just a repaint of the last one, was drawn.
    void frameDrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void onUpdate(void* self);

    mpv_render_context* m_render = nullptr;
    QImage m_image;
};
