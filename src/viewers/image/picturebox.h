#pragma once

#include <QWidget>

// The box the picture control moves in: black, without scroll bars; a picture larger than the
// box is moved by dragging it.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The box's size in device pixels.
    QSize deviceSize() const;

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
