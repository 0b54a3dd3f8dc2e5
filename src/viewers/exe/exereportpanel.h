#pragma once

#include <QFutureWatcher>
#include <QWidget>
#include <string>
#include <vector>

class ChunkedTextLoader;
class PanelToolBar;
class QAction;
class QPlainTextEdit;
class ViewerHost;

// The report of a Windows executable's headers, sections, exports and imports, read-only,
// with copy, save as text and print. The report is built on a worker thread; meanwhile the view
// says so and saving and printing wait.
class ExeReportPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* BusyText = "Reading the executable...";

    ExeReportPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Starts the report of the file; it replaces the view when it is ready, unless another file
    // is shown by then. Long reports fill in while the window stays responsive.
    void showReport(const QString& path);
    bool isBusy() const { return m_job != nullptr; }
    // The whole report as shown.
    QString reportText();

    PanelToolBar* tbpe = nullptr;
    QPlainTextEdit* RichEditPe = nullptr;
    QAction* ToolButton59 = nullptr; // copy selected text
    QAction* ToolButton58 = nullptr; // save the info to a text file
    QAction* ToolButton98 = nullptr; // print

signals:
    // The report of the file shown is in the view.
    void reportShown();

private:
    struct Report {
        QString path;
        std::vector<std::string> lines; // as written, saved byte for byte
        QString text;                   // as shown
    };
    static Report buildReport(const QString& path);
    void reportReady(QFutureWatcher<Report>* job);
    void setBusy(bool busy);

    void ToolButton59Click();
    void ToolButton58Click();
    void ToolButton98Click();

    ViewerHost* m_host;
    ChunkedTextLoader* m_loader;
    QFutureWatcher<Report>* m_job = nullptr; // the report being built, if any
    std::vector<std::string> m_lines;        // the report as written, saved byte for byte
};
