#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QTextEdit;
class PanelToolBar;
class QToolButton;
class ViewerHost;

// The rich-text view: an RTF document as formatted text, with save and print.
class RtfPanel : public QWidget {
    Q_OBJECT
public:
    explicit RtfPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Shows the RTF document; false when it cannot be read or is no RTF.
    bool showFile(const QString& path);

    PanelToolBar* tbrtf = nullptr;
    QTextEdit* RichEditRtf = nullptr;
    QMenu* PopupMenuRtf = nullptr;
    QToolButton* ToolButton60 = nullptr; // drops the menu down
    QAction* Save3 = nullptr;
    QAction* SaveAs3 = nullptr;
    QAction* SelectAll4 = nullptr;
    QAction* Wrap3 = nullptr;
    QAction* print4 = nullptr;

private:
    void createToolBar();
    void Save3Click();
    void SaveAs3Click();
    void Wrap3Click();
    void print4Click();
    bool writeTo(const QString& path);

    ViewerHost* m_host;
    // The document shown, which Save writes even when the current file has moved on to a file
    // that shows no view of its own.
    QString m_shownPath;
};
