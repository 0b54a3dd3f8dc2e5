#include "viewers/image/picturecontrol.h"

#include "loaders/fitting.h"
#include "loaders/localpath.h"

#include <QFile>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

PictureControl::~PictureControl() = default;

void PictureControl::setPicture(const QImage& picture, QSize fullSize, const QImage& fitted) {
    stopAnimation();
    m_picture = picture;
    m_fullSize = fullSize;
    m_fitted = fitted;
    m_scaled = {};
    update();
}

void PictureControl::replacePicture(const QImage& picture) {
    m_picture = picture;
    m_fitted = {};
    m_scaled = {};
    update();
}

void PictureControl::transformPicture(const QImage& picture, QSize fullSize) {
    m_fullSize = fullSize;
    replacePicture(picture);
}

void PictureControl::clearPicture() {
    setPicture({}, {});
}

void PictureControl::playAnimation(const QString& path) {
    stopAnimation();
    // A name that is not UTF-8 is opened by its bytes; Qt would look for another file.
    auto* file = new QFile;
    if (readablePath(path) != path && openLocalFile(path, *file)) {
        m_movie = new QMovie(file, {}, this);
        file->setParent(m_movie);
    } else {
        delete file;
        m_movie = new QMovie(path, {}, this);
    }
    connect(m_movie, &QMovie::frameChanged, this, [this] {
        m_picture = m_movie->currentImage();
        m_fitted = {};
        m_scaled = {};
        update();
    });
    m_movie->start();
}

void PictureControl::stopAnimation() {
    if (m_movie) {
        m_movie->stop();
        m_movie->deleteLater();
        m_movie = nullptr;
    }
}

void PictureControl::setFillsBox(bool fills) {
    m_fillsBox = fills;
    update();
}

QSize PictureControl::drawnDeviceSize() const {
    return (drawnRect().size() * devicePixelRatioF()).toSize();
}

QRectF PictureControl::drawnRect() const {
    if (!m_fillsBox)
        return rect();
    const qreal ratio = devicePixelRatioF();
    const QSize box = (QSizeF(size()) * ratio).toSize();
    const QSize shown = fittedSize(m_fullSize, box);
    return QRectF((box.width() - shown.width()) / 2 / ratio,
                  (box.height() - shown.height()) / 2 / ratio, shown.width() / ratio,
                  shown.height() / ratio);
}

// Shrinking is done once per size with a smooth filter; enlarging draws the picture's pixels
// as blocks, and only the part the paint event exposes.
const QImage& PictureControl::sourceFor(QSize deviceSize) {
    if (m_fitted.size() == deviceSize)
        return m_fitted;
    if (deviceSize.width() >= m_picture.width() || deviceSize.height() >= m_picture.height())
        return m_picture;
    if (m_scaled.size() != deviceSize)
        m_scaled = smoothlyScaled(m_picture, deviceSize);
    return m_scaled;
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (m_picture.isNull() || m_fullSize.isEmpty())
        return;
    QPainter painter(this);
    const QRectF target = drawnRect();
    const QSize deviceSize = (target.size() * devicePixelRatioF()).toSize();
    if (deviceSize.isEmpty())
        return;
    painter.drawImage(target, sourceFor(deviceSize));
}
