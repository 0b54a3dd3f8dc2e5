#include "viewers/image/imagefunc.h"

#include "core/decoders/tiffpages.h"
#include "loaders/localpath.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

namespace Imagefunc {
namespace {

// The new edge of one direction: moved by `delta`, then kept between box - control and 0.
int draggedEdge(int edge, int delta, int boxExtent, int controlExtent) {
    edge += delta;
    if (edge > 0)
        edge = 0;
    if (edge < boxExtent - controlExtent)
        edge = boxExtent - controlExtent;
    return edge;
}

} // namespace

void DragImage(int x, int y, int startX, int startY, QWidget* box, QWidget* control) {
    QPoint position = control->pos();
    if (x != startX && box->width() < control->width())
        position.setX(draggedEdge(position.x(), x - startX, box->width(), control->width()));
    if (y != startY && box->height() < control->height())
        position.setY(draggedEdge(position.y(), y - startY, box->height(), control->height()));
    control->move(position);
}

QString SetWallpaper(Wallpaper::Style style, const QImage& picture, const QString& bitmapPath,
                     Wallpaper& wallpaper) {
    return wallpaper.set(picture, bitmapPath, style);
}

void SaveImagePages(QWidget* parent, const QString& path, int pageCount) {
    const QString folder =
        UserDialogs::chooseFolder(parent, "Select a directory to save the files:");
    if (folder.isEmpty())
        return;
    const auto saved =
        lumetra::saveTiffPages(localPath(path), pageCount, localPath(folder),
                               QFile::encodeName(QFileInfo(path).completeBaseName()).toStdString());
    if (saved.stoppedBy)
        UserDialogs::message(parent, QString::fromLocal8Bit(saved.stoppedBy->message));
    UserDialogs::message(parent, QString::number(saved.pages) + " files saved!");
}

bool PrintImage(const QImage& picture, QPrinter& printer, QSizeF screenDotsPerInch) {
    float sx = float(printer.logicalDpiX()) / float(screenDotsPerInch.width());
    float sy = float(printer.logicalDpiY()) / float(screenDotsPerInch.height());
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QPoint offset =
        printer.pageRect(QPrinter::DevicePixel).toRect().topLeft() - paper.topLeft();
    const float roomWidth = float(paper.width() - offset.x() - 100);
    const float roomHeight = float(paper.height() - offset.y() - 100);
    const float printedWidth = float(picture.width()) * sx;
    const float printedHeight = float(picture.height()) * sy;
    if (printedWidth > roomWidth || printedHeight > roomHeight) {
        const float shrink = std::min(roomWidth / printedWidth, roomHeight / printedHeight);
        sx *= shrink;
        sy *= shrink;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.drawImage(
        QRect(20, 20, int(float(picture.width()) * sx), int(float(picture.height()) * sy)),
        picture);
    return painter.end();
}

} // namespace Imagefunc
