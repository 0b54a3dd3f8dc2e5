/*
 * Turns one decoded fax page into a QImage with its resolution attached, and works out how that
 * page is sized and scaled for display. loadFaxPage asks the document for the page, and toImage
 * picks how to convert it: black-and-white pages give their bit buffer straight to a mono QImage,
 * and other pages go through the RGBA raster conversion. faxAspect corrects the non-square pixels
 * of fax resolutions, and faxShownSize uses it to size the page on screen. scaledFaxPage then
 * brings the image to that size.
 */
#include "loaders/faxpageimage.h"

#include "loaders/bilevelshrink.h"
#include "loaders/rasterconversion.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Buffer = std::vector<std::uint8_t>;

// The image takes over the page's buffer; it frees it when its last copy goes.
QImage adoptBilevel(lumetra::FaxPage&& page) {
    // The buffer is moved onto the heap so the image's cleanup function can delete it once the
    // last copy of the image is gone.
    auto owned = std::make_unique<Buffer>(std::move(page.bytes));
    // The buffer must hold at least height rows of stride bytes; for example, stride 216 and
    // height 1000 need 216000 bytes. The max with 1 avoids dividing by zero when the stride is 0.
    if (owned->size() / std::max<std::size_t>(page.stride, 1) < std::size_t(page.height))
        return {};
    QImage image(
        owned->data(), page.width, page.height, static_cast<qsizetype>(page.stride),
        QImage::Format_Mono, [](void* buffer) { delete static_cast<Buffer*>(buffer); },
        owned.get());
    if (image.isNull())
        return {};
    // Ownership passes to the image only once it exists; if construction fails, the unique_ptr
    // still frees the buffer.
    owned.release();
    // Entry 0 is white and entry 1 is black, so a set bit draws black.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return image;
}

QImage toImage(lumetra::FaxPage&& page) {
    if (page.pixels == lumetra::FaxPage::Pixels::Bilevel)
        return adoptBilevel(std::move(page));
    lumetra::RasterImage raster;
    raster.width = page.width;
    raster.height = page.height;
    raster.stride = page.stride;
    raster.format = lumetra::RasterImage::Format::Rgba32;
    raster.bytes = std::move(page.bytes);
    return toQImage(std::move(raster));
}

int dotsPerMetre(double dpi) {
    // There are 0.0254 metres per inch, so 200 dpi gives 7874 dots per metre; an unknown
    // resolution gives 0, which the caller skips.
    return dpi > 0 ? int(std::lround(dpi / 0.0254)) : 0;
}

} // namespace

FaxPageImage loadFaxPage(lumetra::FaxDocument& document, int index) {
    FaxPageImage shown;
    lumetra::Result<lumetra::FaxPage> page = document.page(index);
    if (!page) {
        shown.error = QString::fromStdString(page.error().message);
        return shown;
    }
    shown.xdpi = page->xdpi;
    shown.ydpi = page->ydpi;
    shown.image = toImage(std::move(page).value());
    if (shown.image.isNull()) {
        shown.error = "Not enough memory for the page.";
        return shown;
    }
    if (const int x = dotsPerMetre(shown.xdpi); x > 0)
        shown.image.setDotsPerMeterX(x);
    if (const int y = dotsPerMetre(shown.ydpi); y > 0)
        shown.image.setDotsPerMeterY(y);
    return shown;
}

double faxAspect(double xdpi, double ydpi) {
    if (!(xdpi > 0) || !(ydpi > 0))
        return 1;
    const double aspect = xdpi / ydpi;
    // Fax resolutions are nominal (204 x 98 stands for 8 x 3.85 lines per mm): a ratio close
    // to a whole one is taken as that, so rows are repeated exactly instead of blurred.
    const double ratio = aspect >= 1 ? aspect : 1 / aspect;
    const double whole = std::round(ratio);
    // The tolerance grows with the ratio. For 204 x 98, the ratio is 2.0816, which is 0.0816 from
    // 2 and within 0.104, so the result is exactly 2.
    if (std::abs(ratio - whole) < 0.05 * ratio)
        return aspect >= 1 ? whole : 1 / whole;
    return aspect;
}

QSize faxShownSize(const FaxPageImage& page, double zoom) {
    if (!page.ok())
        return {};
    const double aspect = faxAspect(page.xdpi, page.ydpi);
    // The max with 1 keeps a tiny zoom from giving an empty size.
    return QSize(std::max(1, int(std::lround(page.image.width() * zoom))),
                 std::max(1, int(std::lround(page.image.height() * aspect * zoom))));
}

QImage scaledFaxPage(const QImage& page, QSize target) {
    if (page.isNull() || target.isEmpty() || target == page.size())
        return page;
    if (page.format() != QImage::Format_Mono)
        return page.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Enlarging in both directions uses nearest-pixel copying. Shrinking in either direction falls
    // through to the averaging shrink.
    if (target.width() >= page.width() && target.height() >= page.height())
        return page.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return shrinkBilevel(page, target);
}
