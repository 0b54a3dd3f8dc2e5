#pragma once

#include <QWidget>
#include <string>
#include <vector>

class ChunkedTextLoader;
class PanelToolBar;
class QAction;
class QPlainTextEdit;
class ViewerHost;

// The report of a Windows executable's headers, sections, exports and imports, read-only,
// with copy, save as text and print.
class ExeReportPanel : public QWidget {
    Q_OBJECT
public:
    ExeReportPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Writes the report of the file into the view; long reports fill in while the window
    // stays responsive.
    void showReport(const QString& path);
    // The whole report as shown.
    QString reportText();

    PanelToolBar* tbpe = nullptr;
    QPlainTextEdit* RichEditPe = nullptr;
    QAction* ToolButton59 = nullptr; // copy selected text
    QAction* ToolButton58 = nullptr; // save the info to a text file
    QAction* ToolButton98 = nullptr; // print

private:
    void ToolButton59Click();
    void ToolButton58Click();
    void ToolButton98Click();

    ViewerHost* m_host;
    ChunkedTextLoader* m_loader;
    std::vector<std::string> m_lines; // the report as written, saved byte for byte
};
