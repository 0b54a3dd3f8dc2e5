#pragma once

#include "core/config/fontsettings.h"
#include "core/text/textfile.h"

#include <QWidget>

class ChunkedTextLoader;
class FindDialog;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class PanelToolBar;
class QToolButton;
class ViewerHost;

// The plain-text view: a file's text with find, wrap, font, save and print.
class TextPanel : public QWidget {
    Q_OBJECT
public:
    explicit TextPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Empties the view and shows the file's text; false when the file cannot be read.
    bool showFile(const QString& path);

    // The code page of text that is not UTF-8.
    void setAnsiCodePage(const std::string& codePage) { m_codePage = codePage; }

    lumetra::FontSettings fontSettings() const;
    void applyFontSettings(const lumetra::FontSettings& settings);

    // Find with the find dialog's text and options, forward from the selection's end.
    void FindDialog1Find();

    PanelToolBar* tbrichedit = nullptr;
    QPlainTextEdit* richedit = nullptr;
    QMenu* PopupMenuRichedit = nullptr;
    QToolButton* ToolButton1 = nullptr; // drops the menu down
    QAction* utf8 = nullptr;            // "Encode With UTF-8"
    QAction* Save1 = nullptr;
    QAction* SaveAS1 = nullptr;
    QAction* Font2 = nullptr;
    QAction* Wrap2 = nullptr;
    QAction* Find2 = nullptr;
    QAction* FindAgain2 = nullptr;
    QAction* SelectAll3 = nullptr;
    QAction* Print3 = nullptr;
    FindDialog* FindDialog1 = nullptr;

private:
    void createToolBar();
    void createMenu();
    void utf8Click();
    void Wrap2Click();
    void Font2Click();
    void Find2Click();
    void FindAgain2Click();
    void Save1Click();
    void SaveAS1Click();
    void Print3Click();
    void richeditSelectionChange();
    bool writeTo(const QString& path);
    QString editedText() const;
    void showNotice(const lumetra::TextFileContent& content);

    ViewerHost* m_host;
    QLabel* m_notice;
    ChunkedTextLoader* m_loader;
    int m_fontCharset = 0;
    std::string m_codePage = "windows-1252";
    // How the text shown was read, so that saving writes it back the same way.
    lumetra::TextFileContent m_shown;
    // The file the text came from, which Save writes: the current file moves on when a file
    // that shows no view of its own is selected, while this text stays in front.
    QString m_shownPath;
};
