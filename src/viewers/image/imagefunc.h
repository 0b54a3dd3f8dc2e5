#pragma once

#include "widgets/wallpaper.h"

#include <QString>

class QImage;
class QPrinter;
class QWidget;

// Work on a picture outside the main window.
namespace Imagefunc {

// Moves the picture control inside its box by the mouse's way from the press position (both in
// the control's coordinates), in each direction only where the control is larger than the box,
// and never so far that the box shows past the picture's edge.
void DragImage(int x, int y, int startX, int startY, QWidget* box, QWidget* control);

// Saves the picture as the wallpaper bitmap and has the desktop show it; the message for the
// user, empty when it worked.
QString SetWallpaper(Wallpaper::Style style, const QImage& picture, const QString& bitmapPath,
                     Wallpaper& wallpaper);

// Asks for a folder and writes each page of the multi-page file as a TIFF file of its own
// there, NAME_page_1.tif and on, then reports how many were saved.
void SaveImagePages(QWidget* parent, const QString& path, int pageCount);

// Prints the picture on one page at (20, 20), scaled from screen to printer resolution and
// shrunk to fit the printable area. False when the printer could not be started.
bool PrintImage(const QImage& picture, QPrinter& printer, QSizeF screenDotsPerInch);

} // namespace Imagefunc
