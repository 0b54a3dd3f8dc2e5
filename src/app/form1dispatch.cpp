/*
 * Chooses and starts the viewer for the current file, and keeps the status bar and the blank panel
 * in step with it. OpenPath, a mode change and the preview switch all end in PreviewCurrentFile,
 * which first cancels a pending image decode and archive listing, then shows a notice for a
 * non-regular file or goes through showByMode. In Normal mode classifyFile turns the file into a
 * ViewerCall and invokeViewer maps its operation to one Show method; Ascii and Hex skip
 * classification. m_currentFile, CurrentMode and PreviewEnabled are the state these methods share.
 */
#include "app/form1.h"
#include "app/nonregularfile.h"
#include "app/statuspanels.h"
#include "core/dispatch/classify.h"
#include "loaders/localpath.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/image/imagepanel.h"
#include "widgets/filefacts.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>

using lumetra::PreviewMode;
using lumetra::ViewerCall;
using lumetra::ViewerKind;
using lumetra::ViewerOperation;

void TForm1::dropPendingViews() {
    PanelImg->dropPendingDecode();
    PanelZip->stopListing();
}

void TForm1::PreviewCurrentFile() {
    // What is still on its way for an earlier selection is not shown over this one.
    dropPendingViews();
    // Pending views are dropped even when nothing is shown next; returning here also skips the
    // history, so a disabled preview records nothing.
    if (!PreviewEnabled || m_currentFile.isEmpty())
        return;
    try {
        if (isNonRegularFile(localPath(m_currentFile)))
            ShowBlankNotice(readablePath(m_currentFile, m_ansiCodePage) +
                            " is not a regular file.");
        else
            showByMode();
    } catch (...) {
        // A viewer that fails without its own message leaves the pane as it was.
    }
    // The history is updated even when the viewer threw, because the catch above has already
    // swallowed the failure.
    if (KeepHistory) {
        AddToHistory(m_currentFile);
        RebuildHistoryMenu();
    }
}

void TForm1::showByMode() {
    switch (CurrentMode) {
    case PreviewMode::Normal:
        DispatchByType();
        break;
    case PreviewMode::Ascii:
        ShowText();
        break;
    case PreviewMode::Hex:
        ShowHex();
        break;
    }
}

void TForm1::DispatchByType() {
    invokeViewer(
        lumetra::classifyFile(localPath(m_currentFile), PreviewMode::Normal, FileTypeTable));
}

void TForm1::ShowUnknownFile() {
    // A size that cannot be read counts as zero, so the choice of viewer still gets a number.
    invokeViewer(lumetra::viewerForUnknownFile(lumetra::fileSizeOrZero(localPath(m_currentFile))));
}

void TForm1::invokeViewer(const ViewerCall& call) {
    // None leaves the pane unchanged; only ShowImage uses the call's loader, page and format.
    switch (call.operation) {
    case ViewerOperation::None:
        break;
    case ViewerOperation::ShowImage:
        ShowImage(call.loader, call.page, call.format);
        break;
    case ViewerOperation::ShowText:
        ShowText();
        break;
    case ViewerOperation::ShowHex:
        ShowHex();
        break;
    case ViewerOperation::ShowRichText:
        ShowRichText();
        break;
    case ViewerOperation::ShowExeReport:
        ShowExeReport();
        break;
    case ViewerOperation::ShowArchive:
        ShowArchive();
        break;
    case ViewerOperation::ShowWebPage:
        ShowWebPage();
        break;
    case ViewerOperation::ShowMedia:
        ShowMedia();
        break;
    case ViewerOperation::ShowFax:
        ShowFax();
        break;
    }
}

void TForm1::OpenPath(const QString& path) {
    try {
        // A folder that is gone (an old history entry) abandons the open.
        if (!tree->selectPath(QFileInfo(path).absolutePath()))
            return;
        // Its row selected too, so that the list's commands act on the file shown.
        list->selectName(QFileInfo(path).fileName());
        m_currentFile = path;
        PreviewCurrentFile();
    } catch (...) {
        // An open that fails is given up silently.
    }
}

void TForm1::SetPreviewMode(PreviewMode mode) {
    // Any mode other than Normal or Ascii checks Hex1.
    QAction* item = mode == PreviewMode::Normal  ? Normal1
                    : mode == PreviewMode::Ascii ? Ascii1
                                                 : Hex1;
    item->setChecked(true);
    CurrentMode = mode;
    // With no file chosen yet, only the mode and its check mark change.
    if (!m_currentFile.isEmpty())
        PreviewCurrentFile();
}

void TForm1::SetPreviewEnabled(bool flag) {
    PreviewEnabled = flag;
    if (flag)
        PreviewCurrentFile();
    else
        previewOff();
    // The check mark is set here too, so a call that does not come from the action itself keeps
    // the menu and tool bar in step.
    EnablePreview1->setChecked(flag);
}

void TForm1::ShowFileInfo(const QString& path) {
    const QString readable = readablePath(path, m_ansiCodePage);
    SetStatusPanel(0, readable);
    const FileFacts facts = fileFacts(path);
    // The size has no space before the unit: 2048 bytes shows as "2048Bytes".
    SetStatusPanel(1, QString::number(facts.size) + "Bytes");
    SetStatusPanel(2, fileTimeText(facts.modified));
    // Panels 3 to 5 are cleared so that text from an earlier file or viewer does not remain beside
    // the new facts.
    for (int panel = 3; panel <= 5; ++panel)
        StatusBar1->clearPanel(panel);
    setWindowTitle(BaseCaption + " - " + readable);
}

void TForm1::SetStatusPanel(int index, const QString& text) {
    StatusBar1->setPanel(index, text);
}

void TForm1::SetStatusText(int index, const QString& text) {
    StatusBar1->setPanelText(index, text);
}

void TForm1::ShowBlankNotice(const QString& text) {
    PanelBlank->setText(text);
    bringToFront(PanelBlank);
    ShowFileInfo(m_currentFile);
}

void TForm1::ReportViewerError(int code) {
    // Only codes 7, 8, 9, 11 and 12 produce a message; code 9, for example, shows
    // "ErrorCode=9:Failed to open this file.", and any other code returns and leaves the pane as
    // it is.
    QString message;
    switch (code) {
    case 7:
        message = "ErrorCode=7:Failed to play this file.Decoder not found.";
        break;
    case 8:
    case 9:
    case 11:
    case 12:
        message = QString("ErrorCode=%1:Failed to open this file.").arg(code);
        break;
    default:
        return;
    }
    PanelBlank->setText(message);
    bringToFront(PanelBlank);
}

void TForm1::bringToFront(QWidget* panel) {
    pcontent->setCurrentWidget(panel);
}
