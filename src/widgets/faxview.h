#pragma once

#include "loaders/faxpageimage.h"

#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace lumetra {
class FaxDocument;
}

// A fax document one page at a time: a scrollable page with first, previous, next and last
// page, "Page i of n", fit width, fit page, zoom in and out and 100 %. Pages are decoded as
// they are turned to. Pages of a lower vertical than horizontal resolution are stretched so
// that their pixels are square, and black-and-white pages shown smaller are averaged to grey so
// that fine print stays legible.
class FaxView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int CurrentPage READ CurrentPage WRITE setCurrentPage NOTIFY currentPageChanged)
public:
    enum class Fit { Width, Page, None };

    explicit FaxView(QWidget* parent = nullptr);
    ~FaxView() override;

    // Closes the document; the view goes blank.
    void Empty();
    // Opens the fax and shows its first page; false when the file cannot be read as a fax
    // (errorText says why), the view then stays empty. `flags` is unused (always 0).
    bool InsertFax(const QString& path, int flags);
    // The page shown, from 1; 0 when empty. Out-of-range pages are clamped.
    int CurrentPage() const { return m_page; }
    void setCurrentPage(int page);
    int pageCount() const;
    QString fileName() const { return m_path; }
    // Why the file or the page shown could not be read; empty when it could.
    QString errorText() const { return m_error; }

    // Prints page `page` (from 1) of the file `path` (the one shown when empty) on the printer
    // named `printerName` (the default when empty), `copies` times. False when the file, the
    // page or the printer fails.
    bool Print(int page, int copies, const QString& path, const QString& printerName);
    // Prints page `page` (from 1) of the document shown on `printer` as it is set up: that page
    // only, at its resolution, fitted down to the printable area.
    bool Print(int page, QPrinter& printer);

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void fitWidth();
    void fitPage();
    void zoomIn();
    void zoomOut();
    void actualSize();

    Fit fit() const { return m_fit; }
    // Screen pixels per page column.
    double zoom() const { return m_zoom; }
    // The page as decoded, with its resolution.
    const FaxPageImage& page() const { return m_shown; }
    // Its size on screen, aspect corrected and zoomed.
    QSize shownSize() const;

    QToolBar* navigation = nullptr;
    QLabel* pageLabel = nullptr;
    QAction* firstAction = nullptr;
    QAction* previousAction = nullptr;
    QAction* nextAction = nullptr;
    QAction* lastAction = nullptr;
    QAction* fitWidthAction = nullptr;
    QAction* fitPageAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* actualSizeAction = nullptr;
    QScrollArea* scrollArea = nullptr;

signals:
    void currentPageChanged(int page);
    // The page has been painted at its current size.
    void pagePainted(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Canvas;

    void showPage(int page);
    void setZoom(double zoom, Fit fit);
    void applyFit();
    void updateControls();

    std::unique_ptr<lumetra::FaxDocument> m_document;
    QString m_path;
    QString m_error;
    int m_page = 0;
    FaxPageImage m_shown;
    Fit m_fit = Fit::Width;
    double m_zoom = 1;
    Canvas* m_canvas = nullptr;
};
