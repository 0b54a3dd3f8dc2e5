/*
 * Shows a text file in a QPlainTextEdit with a context menu, which the toolbar's menu button also
 * opens. showFile reads the file through lumetra up to a byte limit, as UTF-8 or in m_codePage. It
 * keeps the result and path, shows a notice when only part is shown, and passes the text to
 * ChunkedTextLoader. Find, save and print each call m_loader->finish() first so they see the whole
 * text. Saving over the file is refused when only part was read, and writing uses the encoding
 * found on reading.
 */
#include "viewers/text/textpanel.h"

#include "core/text/textfile.h"
#include "loaders/localpath.h"
#include "viewers/chunkedtextloader.h"
#include "viewers/paneltoolbar.h"
#include "viewers/saveasdialog.h"
#include "viewers/text/textfont.h"
#include "viewers/viewerhost.h"
#include "widgets/finddialog.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QVBoxLayout>

TextPanel::TextPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelRichedit");
    richedit = new QPlainTextEdit(this);
    richedit->setObjectName("richedit");
    richedit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont initial("Courier New");
    initial.setPixelSize(13);
    initial.setStyleHint(QFont::Monospace);
    richedit->setFont(initial);
    // The loader fills richedit in parts; anything that needs all of the text calls finish()
    // first.
    m_loader = new ChunkedTextLoader(richedit);

    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet("QLabel { background: #fff3c4; padding: 3px; }");
    m_notice->hide();

    createMenu();
    createToolBar();
    FindDialog1 = new FindDialog(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrichedit);
    layout->addWidget(m_notice);
    layout->addWidget(richedit);

    richedit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(richedit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuRichedit->exec(richedit->mapToGlobal(at)); });
    // Both signals are needed: a cursor move and a selection change update the row and column
    // readout.
    connect(richedit, &QPlainTextEdit::cursorPositionChanged, this,
            &TextPanel::richeditSelectionChange);
    connect(richedit, &QPlainTextEdit::selectionChanged, this, &TextPanel::richeditSelectionChange);
    connect(FindDialog1, &FindDialog::findNext, this, &TextPanel::FindDialog1Find);
}

void TextPanel::createMenu() {
    PopupMenuRichedit = new QMenu(this);
    Save1 = PopupMenuRichedit->addAction("Save", this, &TextPanel::Save1Click);
    SaveAS1 = PopupMenuRichedit->addAction("Save AS...", this, &TextPanel::SaveAS1Click);
    PopupMenuRichedit->addSeparator();
    Font2 = PopupMenuRichedit->addAction("Font...", this, &TextPanel::Font2Click);
    Wrap2 = PopupMenuRichedit->addAction("Wrap", this, &TextPanel::Wrap2Click);
    Wrap2->setCheckable(true);
    // The wrap state is applied only by the next showFile, which Wrap2Click triggers through the
    // host.
    Wrap2->setChecked(true);
    PopupMenuRichedit->addSeparator();
    Find2 = PopupMenuRichedit->addAction("Find...", this, &TextPanel::Find2Click);
    FindAgain2 = PopupMenuRichedit->addAction("Find Again", this, &TextPanel::FindAgain2Click);
    SelectAll3 = PopupMenuRichedit->addAction("Select All", richedit, &QPlainTextEdit::selectAll);
    PopupMenuRichedit->addSeparator();
    Print3 = PopupMenuRichedit->addAction("Print...", this, &TextPanel::Print3Click);
}

void TextPanel::createToolBar() {
    tbrichedit = new PanelToolBar(m_host, "tbrichedit", this);
    ToolButton1 = tbrichedit->addMenuButton(PopupMenuRichedit);
    connect(tbrichedit->addCommand("edit-cut", "Cut"), &QAction::triggered, richedit,
            &QPlainTextEdit::cut);
    connect(tbrichedit->addCommand("edit-copy", "Copy"), &QAction::triggered, richedit,
            &QPlainTextEdit::copy);
    connect(tbrichedit->addCommand("edit-paste", "Paste"), &QAction::triggered, richedit,
            &QPlainTextEdit::paste);
    connect(tbrichedit->addCommand("edit-undo", "Undo"), &QAction::triggered, richedit,
            &QPlainTextEdit::undo);
    tbrichedit->addSeparator();
    utf8 = tbrichedit->addAction("UTF-8");
    utf8->setToolTip("Encode With UTF-8");
    utf8->setCheckable(true);
    connect(utf8, &QAction::triggered, this, &TextPanel::utf8Click);
    tbrichedit->addSeparator();
    connect(tbrichedit->addCommand("document-print", "Print..."), &QAction::triggered, this,
            &TextPanel::Print3Click);
}

bool TextPanel::showFile(const QString& path) {
    // The view and path are cleared first, so after a failed read the view is empty and Save does
    // nothing.
    m_loader->load(QString());
    m_shownPath.clear();
    richedit->setLineWrapMode(Wrap2->isChecked() ? QPlainTextEdit::WidgetWidth
                                                 : QPlainTextEdit::NoWrap);
    const std::filesystem::path file = localPath(path);
    auto content = utf8->isChecked()
                       ? lumetra::readTextFileAsUtf8Lines(file, lumetra::TextViewByteLimit)
                       : lumetra::readTextFile(file, lumetra::TextViewByteLimit, m_codePage);
    // On failure the notice is hidden and the panel stays empty.
    if (!content || content->openError) {
        m_notice->hide();
        return false;
    }
    m_shown = *content;
    m_shownPath = path;
    showNotice(m_shown);
    m_loader->load(QString::fromStdString(m_shown.text));
    m_host->ShowFileInfo(path);
    richeditSelectionChange();
    return true;
}

void TextPanel::showNotice(const lumetra::TextFileContent& content) {
    const QLocale locale;
    if (content.truncated) {
        m_notice->setText(QString("Only the first %1 bytes of this %2-byte file are shown.")
                              .arg(locale.toString(qulonglong(content.bytesShown)),
                                   locale.toString(qulonglong(content.fileSize))));
    } else if (content.cutAtZeroByte) {
        m_notice->setText("The text ends at a zero byte; the rest of the file is not shown.");
    }
    // Shown when either flag is set; when both are, the truncation text is used.
    m_notice->setVisible(content.truncated || content.cutAtZeroByte);
}

lumetra::FontSettings TextPanel::fontSettings() const {
    const QFont font = richedit->font();
    lumetra::FontSettings settings;
    settings.name = font.family().toStdString();
    // Falls back to the rounded pointSizeF when pointSize() is not positive.
    settings.size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    settings.color = TextFont::toColorValue(richedit->palette().color(QPalette::Text));
    // The panel does not use the charset; it is stored only to be written back as read.
    settings.charset = m_fontCharset;
    return settings;
}

void TextPanel::applyFontSettings(const lumetra::FontSettings& settings) {
    richedit->setFont(TextFont::toFont(settings));
    QPalette palette = richedit->palette();
    const QColor color = TextFont::toColor(settings.color);
    // An invalid colour, from a negative value, leaves the palette's text colour unchanged.
    if (color.isValid())
        palette.setColor(QPalette::Text, color);
    richedit->setPalette(palette);
    m_fontCharset = settings.charset;
}

void TextPanel::richeditSelectionChange() {
    const QTextCursor cursor = richedit->textCursor();
    const int start = cursor.selectionStart();
    const QTextBlock line = richedit->document()->findBlock(start);
    // The row is the 0-based block number; the column is the selection start's offset within that
    // block.
    m_host->SetStatusPanel(4, QString("ROW:%1").arg(line.blockNumber()));
    m_host->SetStatusPanel(5, QString("COL:%1").arg(start - line.position()));
}

void TextPanel::utf8Click() {
    // Rereads the current file through the host so the new UTF-8 setting takes effect; with no
    // file it does nothing.
    if (!m_host->currentFile().isEmpty())
        m_host->ShowText();
}

void TextPanel::Wrap2Click() {
    m_host->PreviewCurrentFile();
}

void TextPanel::Font2Click() {
    if (const auto font = UserDialogs::chooseFont(m_host->dialogParent(), richedit->font()))
        richedit->setFont(*font);
}

void TextPanel::Find2Click() {
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
}

void TextPanel::FindAgain2Click() {
    if (FindDialog1->findText().isEmpty())
        Find2Click();
    else
        FindDialog1Find();
}

void TextPanel::FindDialog1Find() {
    // The loader is finished first so the search covers the whole text.
    m_loader->finish();
    const QString text = FindDialog1->findText();
    const QTextCursor selection = richedit->textCursor();
    // Searching from the end of the selection lets Find Again move past the match it just found.
    const int start = selection.hasSelection() ? selection.selectionEnd() : selection.position();
    QTextDocument::FindFlags flags;
    if (FindDialog1->matchCase())
        flags |= QTextDocument::FindCaseSensitively;
    if (FindDialog1->wholeWord())
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor match = richedit->document()->find(text, start, flags);
    // The dialog closes whether or not a match was found.
    FindDialog1->close();
    if (match.isNull()) {
        UserDialogs::message(m_host->dialogParent(), "No found!", "Find");
        return;
    }
    richedit->setFocus();
    // Show the line after the match too, then select the match.
    QTextCursor below(match);
    below.clearSelection();
    below.movePosition(QTextCursor::Down);
    richedit->setTextCursor(below);
    richedit->ensureCursorVisible();
    richedit->setTextCursor(match);
}

void TextPanel::Save1Click() {
    const QString path = m_shownPath;
    if (path.isEmpty())
        return;
    if (m_shown.truncated || m_shown.cutAtZeroByte) {
        // Writing the part shown over the file would cut it.
        UserDialogs::message(m_host->dialogParent(),
                             "Only part of this file is shown, so saving over it would lose the "
                             "rest. Use \"Save AS...\" to save the part shown as a new file.");
        return;
    }
    writeTo(path);
}

void TextPanel::SaveAS1Click() {
    const QString path = askSaveAsPath(m_host, m_shownPath, true);
    if (path.isEmpty())
        return;
    // The current file is set before writing so ShowText rereads the newly saved file.
    m_host->setCurrentFile(path);
    if (writeTo(path))
        m_host->ShowText();
}

bool TextPanel::writeTo(const QString& path) {
    // Finishing the loader first ensures the whole text is written, not only the part loaded so
    // far.
    m_loader->finish();
    const auto written = lumetra::writeTextFile(localPath(path), editedText().toStdString(),
                                                m_shown.encoding, m_codePage);
    if (!written) {
        UserDialogs::message(m_host->dialogParent(),
                             QString::fromStdString(written.error().message));
        return false;
    }
    // The modified flag is cleared only after a successful write.
    richedit->document()->setModified(false);
    return true;
}

// The text as typed: toPlainText() would turn no-break spaces into spaces and line separators
// (U+2028) into line breaks. Only the breaks between blocks become line ends.
QString TextPanel::editedText() const {
    QString text;
    for (QTextBlock block = richedit->document()->begin(); block.isValid(); block = block.next()) {
        // No line end after the last block, and a document with one empty block gives an empty
        // string.
        if (block != richedit->document()->begin())
            text += '\n';
        text += block.text();
    }
    return text;
}

void TextPanel::Print3Click() {
    m_loader->finish();
    QPrinter printer;
    // The print job is named after the shown file.
    printer.setDocName(QFileInfo(m_shownPath).fileName());
    if (UserDialogs::choosePrinter(m_host->dialogParent(), printer))
        richedit->print(&printer);
}
