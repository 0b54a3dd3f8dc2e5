/*
 * Shows an RTF file as formatted text in a QTextEdit, with a context menu and toolbar for editing,
 * saving, wrapping and printing. showFile() reads the file through RtfReader into a new
 * QTextDocument. Only a successful read sets m_shownPath, which Save then writes back through
 * RtfWriter. Save As writes to a path the user chooses and hands that path to the host. The Wrap
 * action only asks the host to preview again, because showFile() is what applies the wrap mode.
 */
#include "viewers/richtext/rtfpanel.h"

#include "core/io/atomicfile.h"
#include "loaders/localpath.h"
#include "viewers/paneltoolbar.h"
#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"
#include "viewers/saveasdialog.h"
#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Larger documents are refused rather than read whole into memory.
constexpr qint64 RtfByteLimit = 512ll * 1024 * 1024;

} // namespace

// The editor must exist before the menu's Select All action and the toolbar connect to it, and the
// menu must exist before createToolBar(), which attaches it to the toolbar's menu button.
RtfPanel::RtfPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelRtf");
    RichEditRtf = new QTextEdit(this);
    RichEditRtf->setObjectName("RichEditRtf");
    RichEditRtf->setAcceptRichText(true);

    PopupMenuRtf = new QMenu(this);
    Save3 = PopupMenuRtf->addAction("Save", this, &RtfPanel::Save3Click);
    SaveAs3 = PopupMenuRtf->addAction("Save As...", this, &RtfPanel::SaveAs3Click);
    PopupMenuRtf->addSeparator();
    SelectAll4 = PopupMenuRtf->addAction("Select All", RichEditRtf, &QTextEdit::selectAll);
    Wrap3 = PopupMenuRtf->addAction("Wrap", this, &RtfPanel::Wrap3Click);
    Wrap3->setCheckable(true);
    Wrap3->setChecked(true);
    PopupMenuRtf->addSeparator();
    print4 = PopupMenuRtf->addAction("Print...", this, &RtfPanel::print4Click);
    createToolBar();

    // Replaces the editor's built-in context menu with this panel's menu, mapping the click point
    // from widget to screen coordinates.
    RichEditRtf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEditRtf, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuRtf->exec(RichEditRtf->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbrtf);
    layout->addWidget(RichEditRtf);
}

void RtfPanel::createToolBar() {
    tbrtf = new PanelToolBar(m_host, "tbrtf", this);
    ToolButton60 = tbrtf->addMenuButton(PopupMenuRtf);
    connect(tbrtf->addCommand("edit-cut", "Cut"), &QAction::triggered, RichEditRtf,
            &QTextEdit::cut);
    connect(tbrtf->addCommand("edit-copy", "Copy"), &QAction::triggered, RichEditRtf,
            &QTextEdit::copy);
    connect(tbrtf->addCommand("edit-paste", "Paste"), &QAction::triggered, RichEditRtf,
            &QTextEdit::paste);
    connect(tbrtf->addCommand("edit-undo", "Undo"), &QAction::triggered, RichEditRtf,
            &QTextEdit::undo);
}

// Clearing the view and the path first means a failed read leaves an empty view with nothing for
// Save to write over.
bool RtfPanel::showFile(const QString& path) {
    RichEditRtf->clear();
    m_shownPath.clear();
    RichEditRtf->setLineWrapMode(Wrap3->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    QFile file(path);
    // Files over 512 MiB are refused before readAll(), so they are never read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > RtfByteLimit)
        return false;
    // The document is parented to the editor. On a failed read it is deleted at once and the
    // cleared view stays as it is.
    auto* document = new QTextDocument(RichEditRtf);
    if (!RtfReader::read(file.readAll(), document)) {
        delete document;
        return false;
    }
    RichEditRtf->setDocument(document);
    m_shownPath = path;
    m_host->ShowFileInfo(path);
    return true;
}

// By the time this runs the checkable action has already flipped, and the host's preview calls
// back into showFile(), which reads the new state.
void RtfPanel::Wrap3Click() {
    m_host->PreviewCurrentFile();
}

void RtfPanel::Save3Click() {
    if (!m_shownPath.isEmpty())
        writeTo(m_shownPath);
}

// An empty path means the dialog was cancelled. The host's current file changes before the write,
// but ShowRichText() runs only if the write succeeds.
void RtfPanel::SaveAs3Click() {
    const QString path = askSaveAsPath(m_host, m_shownPath, true);
    if (path.isEmpty())
        return;
    m_host->setCurrentFile(path);
    if (writeTo(path))
        m_host->ShowRichText();
}

// The write goes through writeFileAtomically. On failure the error is shown and the document keeps
// its modified flag, which is cleared only after a successful write.
bool RtfPanel::writeTo(const QString& path) {
    const QByteArray rtf = RtfWriter::write(*RichEditRtf->document());
    const auto written = lumetra::writeFileAtomically(
        localPath(path), std::string_view(rtf.constData(), rtf.size()));
    if (!written) {
        UserDialogs::message(m_host->dialogParent(),
                             QString::fromStdString(written.error().message));
        return false;
    }
    RichEditRtf->document()->setModified(false);
    return true;
}

// The print job is named after the shown file, and that name is empty when no file is shown.
void RtfPanel::print4Click() {
    QPrinter printer;
    printer.setDocName(QFileInfo(m_shownPath).fileName());
    if (UserDialogs::choosePrinter(m_host->dialogParent(), printer))
        RichEditRtf->print(&printer);
}
