#pragma once

#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

// The video drawn by mpv's OpenGL renderer straight into the widget. mpv asks for a repaint from
// its own thread; the repaint is queued to ours. The renderer lives as long as the widget's
// OpenGL context, which Qt makes when the widget is first shown and remakes when it moves to
// another window.
class MediaGlView : public QOpenGLWidget {
    Q_OBJECT
public:
    MediaGlView(mpv_handle* mpv, QWidget* parent);
    ~MediaGlView() override;

    // Whether Qt has set the widget's OpenGL up, which it does when the widget is first shown.
    bool isSetUp() const { return m_setUp; }
    bool hasRenderer() const { return m_render != nullptr; }

signals:
    // The widget's OpenGL is set up, with mpv's renderer unless mpv refused it (then video
    // cannot be shown, but audio plays).
    void openGlReady();
    // A video frame, not just a repaint of the last one, was drawn.
    void frameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void createRenderer();
    static void onUpdate(void* self);
    void freeRenderer();

    mpv_handle* m_mpv;
    mpv_render_context* m_render = nullptr;
    bool m_setUp = false;
};
