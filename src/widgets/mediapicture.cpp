/*
 * Lays out the player's black picture area: a video view (OpenGL or software, as openGlAvailable
 * decides) and a tag label. The constructor, resizes and setVideoSize all go through place().
 * place() either fits the view to videoRect and hides the tags, or shrinks the view to one pixel
 * under the shown tags. Frames the view reports are passed on as frameDrawn only while the video
 * has a size. A frame drawn before then is held in m_frameHidden and passed on by setVideoSize.
 */
#include "widgets/mediapicture.h"

#include "widgets/mediaglview.h"
#include "widgets/mediasoftview.h"
#include "widgets/sharedopengl.h"
#include "widgets/mediatagview.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>

MediaPicture::MediaPicture(mpv_handle* mpv, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setMinimumSize(32, 32);
    if (openGlAvailable()) {
        ensureSharedOpenGl();
        m_glView = new MediaGlView(mpv, this);
        connect(m_glView, &MediaGlView::frameDrawn, this, &MediaPicture::onFrameDrawn);
        connect(m_glView, &MediaGlView::openGlReady, this, &MediaPicture::rendererReady);
        m_view = m_glView;
    } else {
        auto* softView = new MediaSoftView(mpv, this);
        connect(softView, &MediaSoftView::frameDrawn, this, &MediaPicture::onFrameDrawn);
        m_view = softView;
    }
    m_tags = new MediaTagView(this);
    place();
}

bool MediaPicture::openGlAvailable() {
    // The static lambda runs once per process, on the first call; its throwaway context only tests
    // whether one can be created.
    static const bool available = [] {
        // Others, such as offscreen, may make contexts (on an X display) but cannot show an
        // OpenGL widget.
        const QString platform = QGuiApplication::platformName();
        if (platform != "xcb" && !platform.startsWith("wayland") && !platform.startsWith("eglfs"))
            return false;
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

bool MediaPicture::waitsForRenderer() const {
    return m_glView != nullptr && !m_glView->isSetUp();
}

QRect MediaPicture::videoRect() const {
    if (m_videoSize.isEmpty())
        return {};
    QSize shown = m_videoSize;
    // Only shrinks. A 640x360 video in a 1280x720 area stays 640x360 at (320,180); a 1920x1080 one
    // in an 800x600 area becomes 800x450 at (0,75).
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void MediaPicture::setVideoSize(const QSize& size) {
    m_videoSize = size;
    place();
    // mpv may draw the first frame before it reports the size: it is shown only now.
    if (m_frameHidden && !videoRect().isEmpty()) {
        m_frameHidden = false;
        // repaint draws at once, so the held frame is on screen before frameDrawn goes out.
        m_view->repaint();
        emit frameDrawn();
    }
}

void MediaPicture::forgetFrame() {
    m_frameHidden = false;
}

void MediaPicture::onFrameDrawn() {
    // With no size the frame cannot be seen, so it is held until setVideoSize gives one.
    if (videoRect().isEmpty())
        m_frameHidden = true;
    else
        emit frameDrawn();
}

void MediaPicture::setTags(const QVariantMap& tags, const QString& fileName) {
    m_tags->setTags(tags, fileName);
}

QString MediaPicture::tagText() const {
    return m_tags->isHidden() ? QString() : m_tags->text();
}

QImage MediaPicture::grabPicture() {
    // With no video, grabs the tags over black.
    if (videoRect().isEmpty())
        return grab().toImage();
    // An OpenGL widget is read back through its framebuffer; the software view is grabbed as a
    // plain widget.
    return m_glView != nullptr ? m_glView->grabFramebuffer() : m_view->grab().toImage();
}

void MediaPicture::place() {
    const QRect video = videoRect();
    if (video.isEmpty()) {
        // The view stays shown, as one black pixel under the tags: an OpenGL view makes its
        // renderer only once shown, and video set up before then would have none.
        m_view->setGeometry(0, 0, 1, 1);
        // Lowered so the tag label covers the one-pixel view.
        m_view->lower();
        m_tags->setGeometry(rect());
        m_tags->show();
    } else {
        m_view->setGeometry(video);
        m_view->raise();
        m_tags->hide();
    }
}

void MediaPicture::resizeEvent(QResizeEvent*) {
    place();
}

void MediaPicture::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base, which ignores them so the parent can handle them.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else
        QWidget::mousePressEvent(event);
}
