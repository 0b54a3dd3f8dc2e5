/*
 * Draws a decoded fax page on a printer at its physical size: page pixels become inches through
 * the page's dpi, then printer units through the printer's logical dpi, with one uniform shrink
 * when the result exceeds the device.
 */
#include "widgets/faxprinting.h"

#include "loaders/faxpageimage.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {

constexpr double kFaxDpi = 200;

} // namespace

bool printFaxPage(const FaxPageImage& page, QPrinter& printer) {
    if (!page.ok())
        return false;
    // One resolution known stands for both.
    double xdpi = page.xdpi > 0 ? page.xdpi : page.ydpi;
    double ydpi = page.ydpi > 0 ? page.ydpi : page.xdpi;
    // The negated test also catches NaN, so a page with no usable resolution on either axis falls
    // back to 200 dpi for both.
    if (!(xdpi > 0)) {
        xdpi = kFaxDpi;
        ydpi = kFaxDpi;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSizeF inches(page.image.width() / xdpi, page.image.height() / ydpi);
    QSizeF size(inches.width() * printer.logicalDpiX(), inches.height() * printer.logicalDpiY());
    // The device is the printable area, or the whole sheet with full-page printing.
    const QSizeF printable(printer.width(), printer.height());
    // Including 1.0 in the minimum means the page is never enlarged. For example, 1728 pixels at
    // 200 dpi is 8.64 inches, which is 5184 units at 600 dpi; on a 4800-unit-wide device the
    // shrink is about 0.93, applied to both axes.
    const double shrink =
        std::min({1.0, printable.width() / size.width(), printable.height() / size.height()});
    size *= shrink;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(QPointF(0, 0), size), page.image);
    return painter.end();
}
