/*
 * Renders mpv's video through its software render API into a QImage, then paints that image onto
 * the widget. The render context is made in the constructor and freed in the destructor. mpv's
 * update callback queues update(), and paintEvent renders the current picture into m_image at
 * device-pixel size and draws it. Without a render context the widget paints black.
 */
#include "widgets/mediasoftview.h"

#include "widgets/mpvlibrary.h"

#include <QPainter>

MediaSoftView::MediaSoftView(mpv_handle* mpv, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without a handle no render context is made and the view stays black.
    if (mpv == nullptr)
        return;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (MpvLibrary::get()->render_context_create(&m_render, mpv, params) < 0) {
        m_render = nullptr;
        return;
    }
    MpvLibrary::get()->render_context_set_update_callback(m_render, &MediaSoftView::onUpdate, this);
}

MediaSoftView::~MediaSoftView() {
    if (m_render != nullptr)
        MpvLibrary::get()->render_context_free(m_render);
}

void MediaSoftView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_render == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const bool frame =
        (MpvLibrary::get()->render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    const QSize size = (QSizeF(this->size()) * devicePixelRatioF()).toSize();
    // The image is reused while the size stays the same and made again on a resize.
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    // Format_RGB32 is 0xffRRGGBB in the machine's byte order.
    const char* format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "bgr0" : "0rgb";
    int pixels[2] = {size.width(), size.height()};
    // mpv steps through rows by the image's bytesPerLine, not by width times four.
    size_t stride = static_cast<size_t>(m_image.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, pixels},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(format)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, m_image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // An empty size is checked first so mpv is never asked to render nothing. It, like a failed
    // render, shows black rather than stale pixels.
    if (size.isEmpty() || MpvLibrary::get()->render_context_render(m_render, params) < 0)
        m_image.fill(Qt::black);
    painter.drawImage(rect(), m_image);
    if (frame)
        emit frameDrawn();
}

// Called on one of mpv's threads.
void MediaSoftView::onUpdate(void* self) {
    // Queued, so update() runs on the widget's thread and mpv's thread never waits.
    QMetaObject::invokeMethod(static_cast<MediaSoftView*>(self), qOverload<>(&QWidget::update),
                              Qt::QueuedConnection);
}
