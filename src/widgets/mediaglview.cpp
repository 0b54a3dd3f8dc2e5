/*
 * Draws mpv's video through its OpenGL render API into a Qt OpenGL widget. The renderer is made in
 * initializeGL, once Qt has a context. It is freed either when that context is about to be
 * destroyed or in the destructor. freeRenderer returns early once m_render is null, so both paths
 * can run. mpv's update callback, on mpv's thread, only queues update(); paintGL then renders into
 * the widget's framebuffer, or clears it black while there is no renderer.
 */
#include "widgets/mediaglview.h"

#include "widgets/mpvlibrary.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <mpv/render_gl.h>

namespace {

// mpv looks up OpenGL functions through this while making its renderer. The context current then
// is the widget's, which Qt makes current around initializeGL.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MediaGlView::MediaGlView(mpv_handle* mpv, QWidget* parent) : QOpenGLWidget(parent), m_mpv(mpv) {
    // Mouse clicks are the picture area's.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

MediaGlView::~MediaGlView() {
    // QOpenGLWidget's destructor destroys the context, when this part of the object is gone.
    if (context() != nullptr)
        disconnect(context(), nullptr, this, nullptr);
    freeRenderer();
}

void MediaGlView::initializeGL() {
    m_setUp = true;
    // m_render is null again after freeRenderer ran for an old context, so a new context gets a
    // new renderer. With no mpv handle the view stays black.
    if (m_mpv != nullptr && m_render == nullptr)
        createRenderer();
    emit openGlReady();
}

void MediaGlView::createRenderer() {
    mpv_opengl_init_params gl{&procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // On failure m_render is reset, so hasRenderer and paintGL see none; openGlReady is still
    // emitted, and audio goes on without a picture.
    if (MpvLibrary::get()->render_context_create(&m_render, m_mpv, params) < 0) {
        m_render = nullptr;
        return;
    }
    MpvLibrary::get()->render_context_set_update_callback(m_render, &MediaGlView::onUpdate, this);
    // The renderer's textures are the context's: they go before it, e.g. when the widget moves
    // to another window.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &MediaGlView::freeRenderer,
            Qt::DirectConnection);
}

void MediaGlView::paintGL() {
    if (m_render == nullptr) {
        QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // Read before rendering: the update call's flags tell whether a new frame was waiting, which
    // decides frameDrawn afterwards.
    const bool frame =
        (MpvLibrary::get()->render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    const qreal ratio = devicePixelRatioF();
    // mpv wants the framebuffer in device pixels: a 400x300 widget at ratio 1.5 gives 600x450.
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    // 1 turns the picture over vertically to match OpenGL's bottom-up row order in the widget's
    // framebuffer.
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    MpvLibrary::get()->render_context_render(m_render, params);
    if (frame)
        emit frameDrawn();
}

// Called on one of mpv's threads.
void MediaGlView::onUpdate(void* self) {
    // Queued, so update() runs on the widget's thread and mpv's thread never waits on it.
    QMetaObject::invokeMethod(static_cast<MediaGlView*>(self), qOverload<>(&QWidget::update),
                              Qt::QueuedConnection);
}

void MediaGlView::freeRenderer() {
    if (m_render == nullptr)
        return;
    // Freeing releases the renderer's GL objects, so the widget's context must be current; this
    // runs from the destructor too.
    makeCurrent();
    // Once freed, mpv calls onUpdate no more.
    MpvLibrary::get()->render_context_free(m_render);
    m_render = nullptr;
    doneCurrent();
}
