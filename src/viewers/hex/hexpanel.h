#pragma once

#include <QWidget>

class HexEditor;
class PanelToolBar;
class QAction;
class QMenu;
class QToolButton;
class ViewerHost;

// The hex view: a file's bytes in the hex editor, with save, save as, print and the dump.
class HexPanel : public QWidget {
    Q_OBJECT
public:
    HexPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Loads the file into the editor; false when it cannot be opened.
    bool showFile(const QString& path);

    PanelToolBar* tbhex = nullptr;
    HexEditor* hexedit = nullptr;
    QMenu* PopupMenuHex = nullptr;
    QToolButton* ToolButton70 = nullptr; // drops the menu down
    QAction* Save4 = nullptr;
    QAction* SaveAs4 = nullptr;
    QAction* SavecurrentfileinHEXmode1 = nullptr;
    QAction* Print4 = nullptr;

signals:
    // "Save current file in HEX mode...", which the main window runs for both of its menus.
    void hexDumpRequested();

private:
    void Save4Click();
    void SaveAs4Click();
    void PrintClick();

    ViewerHost* m_host;
};
