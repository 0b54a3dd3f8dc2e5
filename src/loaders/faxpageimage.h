#pragma once

#include "core/decoders/faxdocument.h"

#include <QImage>
#include <QString>

// A fax page as the fax view and lumetra-cli fax show it.
struct FaxPageImage {
    QImage image;    // Format_Mono (bit 1 black) for black-and-white pages, else RGB32 or ARGB32
    double xdpi = 0; // as the file states them; 0 when it states none
    double ydpi = 0;
    QString error; // why the page could not be shown

    bool ok() const { return !image.isNull(); }
};

// Decodes page `index` (from 0) of the document.
FaxPageImage loadFaxPage(lumetra::FaxDocument& document, int index);

// How much taller a page is shown than it has pixels, so that its pixels come out square:
// xdpi / ydpi, taken as the whole ratio (or its inverse) it is within 5 % of, as fax viewers
// do: 2 for a normal-resolution fax of 204 x 98 dpi, 1 for a fine one of 204 x 196. 1 when the
// resolution is unknown.
double faxAspect(double xdpi, double ydpi);

// The page's size on screen at `zoom` (1 = one screen pixel per page column).
QSize faxShownSize(const FaxPageImage& page, double zoom = 1);

// The page brought to `target`. Black-and-white pages made smaller in either direction are
// averaged to grey (see shrinkBilevel), made larger they keep their hard edges; colour pages are
// scaled smoothly.
QImage scaledFaxPage(const QImage& page, QSize target);
