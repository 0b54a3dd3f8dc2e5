#pragma once

#include <QWidget>
#include <memory>

class FaxView;
class PanelToolBar;
class QAction;
class QPrinter;
class ViewerHost;

// Fax documents (TIFF class F, raw G3, DCX) in a paged view, with printing of the page shown.
// The main window fills in the file's details and brings the panel to the front.
class FaxPanel : public QWidget {
    Q_OBJECT
public:
    FaxPanel(ViewerHost* host, QWidget* parent);
    ~FaxPanel() override;

    // Shows the fax from its first page; false when it cannot be read, the host then reports
    // "ErrorCode=12".
    bool showFile(const QString& path);
    void Empty();

    // "Print current page...": the print dialog, then the page shown on the printer chosen.
    void ToolButton108Click();
    // The page shown on `printer` as it is set up, without asking; false when nothing is shown
    // or printing fails.
    bool printCurrentPage(QPrinter& printer);

    PanelToolBar* tbfax = nullptr;
    QAction* ToolButton108 = nullptr; // print the current page
    FaxView* DccFaxViewCtrl1 = nullptr;

private:
    ViewerHost* m_host;
    // Kept between prints, so that the dialog offers the printer and settings chosen last.
    std::unique_ptr<QPrinter> m_printer;
};
