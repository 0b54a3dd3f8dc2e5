#pragma once

#include <QWidget>
#include <memory>

class PanelToolBar;
class QAction;
class QPrinter;
class QTemporaryDir;
class ViewerHost;
class WebFindBar;
class WebViewHolder;

// Web pages (HTML, MHTML) shown by Qt WebEngine, with back and forward through the pages
// shown, save as, print, zoom and find. The engine starts with the first page shown.
class WebPanel : public QWidget {
    Q_OBJECT
public:
    WebPanel(ViewerHost* host, QWidget* parent);
    ~WebPanel() override;

    // Shows the page; false when the engine cannot be started (the panel then says why).
    // The owner brings the panel to the front and shows the file's details.
    bool showFile(const QString& path);
    // Prints without asking; printFinished follows. The printer must live until then.
    void print(QPrinter* printer);

    PanelToolBar* tbbs = nullptr;
    WebViewHolder* bs = nullptr;
    WebFindBar* findBar = nullptr;
    QAction* ToolButton87 = nullptr;  // save as
    QAction* ToolButton88 = nullptr;  // back
    QAction* ToolButton91 = nullptr;  // forward
    QAction* ToolButton89 = nullptr;  // print
    QAction* ToolButton109 = nullptr; // zoom in
    QAction* ToolButton112 = nullptr; // zoom out
    QAction* ToolButton90 = nullptr;  // find (hidden; Ctrl+F)

signals:
    void pageLoaded(bool ok);
    void printFinished(bool ok);
    // A save asked for through "Save as..." is in place, or failed (the user was told).
    void saveFinished(bool ok);

private:
    void ToolButton87Click();
    void ToolButton88Click();
    void ToolButton91Click();
    void ToolButton89Click();
    void ToolButton109Click();
    void ToolButton112Click();
    void ToolButton90Click();

    void updateCommands();
    void zoom(bool in);
    void pageSaved(bool ok);
    void printingDone(bool ok);

    ViewerHost* m_host;
    std::unique_ptr<QPrinter> m_printer; // while printing from the print dialog
    bool m_printing = false;
    std::unique_ptr<QTemporaryDir> m_saveFolder; // while the engine saves
    QString m_saveDestination;                   // the folder the save moves into
};
