#include "viewers/image/picturebox.h"

#include <QPalette>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

QSize PictureBox::deviceSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}
