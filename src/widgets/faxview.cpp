/*
 * Shows one decoded page of an open fax document inside a scroll area, under a toolbar of page and
 * zoom actions. InsertFax opens the document. showPage decodes a page into m_shown, tells the
 * Canvas to drop its caches, then runs applyFit, which sets m_zoom from the fit mode and resizes
 * the Canvas. updateControls follows to match the actions to the new state. The zoom actions
 * switch the fit mode to None. While a fit mode is active, an event filter on the viewport runs
 * applyFit again on each resize.
 */
#include "widgets/faxview.h"

#include "core/decoders/faxdocument.h"
#include "loaders/localpath.h"
#include "widgets/faxprinting.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Each zoom step multiplies or divides by 1.25: from 1, zoom in gives 1.25 and zoom out gives 0.8.
// Results are clamped to 0.02 through 8.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.02;
constexpr double kMaxZoom = 8;

} // namespace

// The page at its shown size. The scaled page is kept until the page or the size changes, so
// scrolling repaints from it.
class FaxView::Canvas : public QWidget {
public:
    explicit Canvas(FaxView* view) : m_view(view) {
        // Every branch of paintEvent fills the exposed area itself, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setBackgroundRole(QPalette::Base);
    }

    // Must be called whenever m_shown changes; otherwise the cached images of the previous page
    // would be painted.
    void pageChanged() {
        m_scaled = {};
        m_converted = {};
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const FaxPageImage& page = m_view->m_shown;
        if (!page.ok()) {
            painter.fillRect(event->rect(), palette().window());
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_view->m_error);
            return;
        }
        const QSize target = size();
        // The canvas is at least as large as the decoded image on both axes, so the image is drawn
        // enlarged over the whole canvas.
        if (target.width() >= page.image.width() && target.height() >= page.image.height()) {
            // Enlarged: each page pixel becomes a block, drawn from a copy the painter need not
            // convert on every paint.
            if (m_converted.isNull())
                m_converted = page.image.convertToFormat(page.image.hasAlphaChannel()
                                                             ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
            painter.fillRect(event->rect(), Qt::white);
            // Smoothing is off for one-bit images, so their enlarged pixels stay sharp blocks;
            // images of other formats are smoothed.
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  page.image.format() != QImage::Format_Mono);
            painter.drawImage(rect(), m_converted);
        } else {
            // m_scaled is exactly the canvas size, so it is rebuilt only when that size changes.
            // Each paint copies just the exposed rectangle from it at the same coordinates.
            if (m_scaled.size() != target)
                m_scaled = scaledFaxPage(page.image, target);
            painter.fillRect(event->rect(), Qt::white);
            painter.drawImage(event->rect(), m_scaled, event->rect());
        }
        // This is emitted after every paint of a page, including repaints caused by scrolling.
        emit m_view->pagePainted(m_view->m_page);
    }

private:
    FaxView* m_view;
    QImage m_scaled;
    QImage m_converted;
};

FaxView::FaxView(QWidget* parent) : QWidget(parent) {
    navigation = new QToolBar(this);
    navigation->setIconSize(QSize(16, 16));
    // Adds an action with a theme icon, uses its text as the tooltip, and connects it to a FaxView
    // slot.
    const auto command = [this](const QString& icon, const QString& text, auto slot) {
        QAction* action = navigation->addAction(QIcon::fromTheme(icon), text);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    firstAction = command("go-first", "First page", &FaxView::firstPage);
    previousAction = command("go-previous", "Previous page", &FaxView::previousPage);
    pageLabel = new QLabel(navigation);
    pageLabel->setMargin(4);
    navigation->addWidget(pageLabel);
    nextAction = command("go-next", "Next page", &FaxView::nextPage);
    lastAction = command("go-last", "Last page", &FaxView::lastPage);
    navigation->addSeparator();
    fitWidthAction = command("zoom-fit-width", "Fit width", &FaxView::fitWidth);
    fitPageAction = command("zoom-fit-best", "Fit page", &FaxView::fitPage);
    zoomInAction = command("zoom-in", "Zoom in", &FaxView::zoomIn);
    zoomOutAction = command("zoom-out", "Zoom out", &FaxView::zoomOut);
    actualSizeAction = command("zoom-original", "100 %", &FaxView::actualSize);
    fitWidthAction->setCheckable(true);
    fitPageAction->setCheckable(true);

    m_canvas = new Canvas(this);
    scrollArea = new QScrollArea(this);
    scrollArea->setBackgroundRole(QPalette::Dark);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setWidget(m_canvas);
    // Resizes of the viewport reach eventFilter, which refits the page while a fit mode is active.
    scrollArea->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(navigation);
    layout->addWidget(scrollArea);
    // With no document, this leaves the label empty and every action disabled.
    updateControls();
}

FaxView::~FaxView() = default;

void FaxView::Empty() {
    m_document.reset();
    m_path.clear();
    m_error.clear();
    m_page = 0;
    m_shown = {};
    m_canvas->pageChanged();
    // A zero-size canvas shows nothing until applyFit sizes it again.
    m_canvas->resize(0, 0);
    updateControls();
}

bool FaxView::InsertFax(const QString& path, int /*flags*/) {
    // Clearing first means a failed open leaves a blank view holding only the new error.
    Empty();
    lumetra::Result<lumetra::FaxDocument> opened = lumetra::FaxDocument::open(localPath(path));
    if (!opened) {
        m_error = QString::fromStdString(opened.error().message);
        return false;
    }
    m_document = std::make_unique<lumetra::FaxDocument>(std::move(opened).value());
    m_path = path;
    showPage(1);
    // A first page that cannot be shown fails the file, so that the caller reports it.
    if (!m_shown.ok()) {
        // Empty clears m_error, so the page's error is saved across the call and put back for
        // errorText.
        const QString error = m_error;
        Empty();
        m_error = error;
        return false;
    }
    return true;
}

int FaxView::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

void FaxView::setCurrentPage(int page) {
    if (!m_document)
        return;
    // With 5 pages, 9 becomes 5 and 0 becomes 1. Asking for the page already shown does not decode
    // it again.
    page = std::clamp(page, 1, pageCount());
    if (page != m_page)
        showPage(page);
}

void FaxView::showPage(int page) {
    m_page = page;
    // Pages are counted from 1 here and from 0 in loadFaxPage.
    m_shown = loadFaxPage(*m_document, page - 1);
    m_error = m_shown.error;
    m_canvas->pageChanged();
    applyFit();
    // A newly shown page starts at its top; the scroll reset comes after applyFit has given the
    // canvas the new page's size.
    scrollArea->verticalScrollBar()->setValue(0);
    updateControls();
    emit currentPageChanged(m_page);
}

void FaxView::firstPage() {
    setCurrentPage(1);
}

void FaxView::previousPage() {
    // On page 1 this asks for 0, which is clamped back to 1, so nothing changes.
    setCurrentPage(m_page - 1);
}

void FaxView::nextPage() {
    setCurrentPage(m_page + 1);
}

void FaxView::lastPage() {
    setCurrentPage(pageCount());
}

void FaxView::fitWidth() {
    m_fit = Fit::Width;
    applyFit();
    updateControls();
}

void FaxView::fitPage() {
    m_fit = Fit::Page;
    applyFit();
    updateControls();
}

void FaxView::zoomIn() {
    // Zooming starts from the current m_zoom, which a fit may have set, and turns the fit mode
    // off, so later resizes keep this zoom.
    setZoom(m_zoom * kZoomStep, Fit::None);
}

void FaxView::zoomOut() {
    setZoom(m_zoom / kZoomStep, Fit::None);
}

void FaxView::actualSize() {
    setZoom(1, Fit::None);
}

void FaxView::setZoom(double zoom, Fit fit) {
    m_fit = fit;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    applyFit();
    updateControls();
}

QSize FaxView::shownSize() const {
    return faxShownSize(m_shown, m_zoom);
}

void FaxView::applyFit() {
    // The fit ratios are taken against the page's size from faxShownSize called without a zoom.
    const QSize whole = faxShownSize(m_shown);
    if (whole.isEmpty()) {
        // With no page shown, the canvas fills the viewport so the error text is centred in it.
        m_canvas->resize(scrollArea->maximumViewportSize());
        m_canvas->update();
        return;
    }
    const QSize room = scrollArea->maximumViewportSize();
    if (m_fit == Fit::Page) {
        // The smaller ratio wins: with 800 by 600 room and a 1728 by 2200 page, 0.46 and 0.27 give
        // 0.27.
        m_zoom =
            std::min(double(room.width()) / whole.width(), double(room.height()) / whole.height());
    } else if (m_fit == Fit::Width) {
        // With the same page, 800 pixels of room give 0.46. The page is then about 1019 pixels
        // tall, more than 600, so the scroll bar's width is taken off the room first.
        m_zoom = double(room.width()) / whole.width();
        // A page taller than the view brings the vertical scroll bar, which takes its width.
        if (whole.height() * m_zoom > room.height())
            m_zoom = double(room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) /
                     whole.width();
    }
    // Fit results are clamped too, so a tiny or huge viewport stays within the zoom limits.
    m_zoom = std::clamp(m_zoom, kMinZoom, kMaxZoom);
    m_canvas->resize(shownSize());
    m_canvas->update();
}

void FaxView::updateControls() {
    const int count = pageCount();
    pageLabel->setText(count > 0 ? QString("Page %1 of %2").arg(m_page).arg(count) : QString());
    // With m_page 0 and no document, the count is 0 and all four page actions are disabled.
    firstAction->setEnabled(m_page > 1);
    previousAction->setEnabled(m_page > 1);
    nextAction->setEnabled(m_page < count);
    lastAction->setEnabled(m_page < count);
    for (QAction* action :
         {fitWidthAction, fitPageAction, zoomInAction, zoomOutAction, actualSizeAction})
        action->setEnabled(m_shown.ok());
    fitWidthAction->setChecked(m_fit == Fit::Width);
    fitPageAction->setChecked(m_fit == Fit::Page);
}

bool FaxView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollArea->viewport() && event->type() == QEvent::Resize && m_fit != Fit::None)
        applyFit();
    return QWidget::eventFilter(watched, event);
}

bool FaxView::Print(int page, QPrinter& printer) {
    if (!m_document || page < 1 || page > pageCount())
        return false;
    // Printing the page shown reuses the decoded image instead of decoding the page again.
    if (page == m_page)
        return printFaxPage(m_shown, printer);
    return printFaxPage(loadFaxPage(*m_document, page - 1), printer);
}

bool FaxView::Print(int page, int copies, const QString& path, const QString& printerName) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    if (!printer.isValid())
        return false;
    // A copy count below 1 becomes 1.
    printer.setCopyCount(std::max(1, copies));
    const QString file = path.isEmpty() ? m_path : path;
    printer.setDocName(QFileInfo(file).fileName());
    // Only the file already shown is printed from the open document. Any other file is opened on
    // its own, and the view is left as it is.
    if (m_document && file == m_path)
        return Print(page, printer);
    lumetra::Result<lumetra::FaxDocument> opened = lumetra::FaxDocument::open(localPath(file));
    // The page number is checked against that file's own page count.
    if (!opened || page < 1 || page > opened->pageCount())
        return false;
    return printFaxPage(loadFaxPage(opened.value(), page - 1), printer);
}
