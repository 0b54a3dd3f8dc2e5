#pragma once

class QWidget;

// Work on a picture outside the main window.
namespace Imagefunc {

// Moves the picture control inside its box by the mouse's way from the press position (both in
// the control's coordinates), in each direction only where the control is larger than the box,
// and never so far that the box shows past the picture's edge.
void DragImage(int x, int y, int startX, int startY, QWidget* box, QWidget* control);

} // namespace Imagefunc
