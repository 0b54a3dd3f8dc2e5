#include "viewers/image/imagefunc.h"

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

} // namespace Imagefunc
