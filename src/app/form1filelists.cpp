// The three lists' toolbars and what they do with the files listed: mark, copy, move, delete,
// sort, and a new text document in the folder shown.
#include "app/filetransfer.h"
#include "app/form1.h"
#include "core/fileops/deletefile.h"
#include "core/fileops/newtextdocument.h"
#include "loaders/localpath.h"
#include "viewers/fax/faxpanel.h"
#include "viewers/media/mediapanel.h"
#include "widgets/commonfunc.h"
#include "widgets/filerowlist.h"
#include "widgets/filerowsort.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

// Creates one button on the bar and returns it. The hint serves as both tooltip and text, so the
// name is only for lookup. Buttons sit on a bar in the order of these calls.
QToolButton* addButton(QToolBar* bar, const char* name, const char* hint, const char* icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setText(hint);
    button->setIcon(QIcon::fromTheme(icon));
    bar->addWidget(button);
    return button;
}

// Shared by the shell list's and the row lists' Copy To and Move To, so both ask for the target
// folder with the same words.
const char* const CopyTitle = "Select a folder to copy the files:";
const char* const MoveTitle = "Select a folder to move the files:";

} // namespace

// The file-list bar acts on the shell list's selection, the found bar on slist, and the marked bar
// on selectedlist. Found-bar Copy To goes to the same handler the menu item of that name uses.
void TForm1::createListToolButtons(QToolBar* fileListBar, QToolBar* foundBar, QToolBar* markedBar) {
    ToolButton7 = addButton(fileListBar, "ToolButton7", "Delete", "edit-delete");
    ToolButton28 = addButton(fileListBar, "ToolButton28", "Copy To", "edit-copy");
    ToolButton29 = addButton(fileListBar, "ToolButton29", "Move To", "edit-cut");
    ToolButton33 = addButton(fileListBar, "ToolButton33", "Refresh", "view-refresh");
    ToolButton24 = addButton(fileListBar, "ToolButton24", "Marked files (F4) ", "emblem-default");
    ToolButton40 = addButton(foundBar, "ToolButton40", "Select All", "edit-select-all");
    ToolButton27 = addButton(foundBar, "ToolButton27", "Delete", "edit-delete");
    ToolButton25 = addButton(foundBar, "ToolButton25", "Copy To", "edit-copy");
    ToolButton26 = addButton(foundBar, "ToolButton26", "Move To", "edit-cut");
    ToolButton6 = addButton(foundBar, "ToolButton6", "Search files", "edit-find");
    ToolButton42 = addButton(markedBar, "ToolButton42", "Select All", "edit-select-all");
    ToolButton8 = addButton(markedBar, "ToolButton8", "Delete", "edit-delete");
    ToolButton9 = addButton(markedBar, "ToolButton9", "Copy To", "edit-copy");
    ToolButton10 = addButton(markedBar, "ToolButton10", "Move To", "edit-cut");
    ToolButton31 = addButton(markedBar, "ToolButton31", "Remove from the list", "list-remove");

    connect(ToolButton7, &QToolButton::clicked, this, &TForm1::ToolButton7Click);
    connect(ToolButton28, &QToolButton::clicked, this, &TForm1::ToolButton28Click);
    connect(ToolButton29, &QToolButton::clicked, this, &TForm1::ToolButton29Click);
    connect(ToolButton33, &QToolButton::clicked, this, &TForm1::ToolButton33Click);
    connect(ToolButton24, &QToolButton::clicked, this, &TForm1::ToolButton24Click);
    connect(ToolButton40, &QToolButton::clicked, this, &TForm1::ToolButton40Click);
    connect(ToolButton27, &QToolButton::clicked, this, &TForm1::ToolButton27Click);
    connect(ToolButton25, &QToolButton::clicked, this, &TForm1::Copysearchedfilestonewfolder1Click);
    connect(ToolButton26, &QToolButton::clicked, this, &TForm1::ToolButton26Click);
    connect(ToolButton42, &QToolButton::clicked, this, &TForm1::ToolButton42Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TForm1::ToolButton8Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TForm1::ToolButton9Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TForm1::ToolButton10Click);
    connect(ToolButton31, &QToolButton::clicked, this, &TForm1::ToolButton31Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TForm1::searchfilesClick);

    // F4 marks whichever tab is in front, so it belongs to the window, not to the button.
    auto* mark = new QAction(this);
    mark->setShortcut(Qt::Key_F4);
    addAction(mark);
    // F4 and the "Marked files" button run the same handler, which reads the shell list's
    // selection.
    connect(mark, &QAction::triggered, this, &TForm1::ToolButton24Click);

    // Both row lists keep their sort order in one FileRowSort object, so a header click on either
    // list changes the state the other list's next click starts from.
    connect(slist->header(), &QHeaderView::sectionClicked, this, &TForm1::slistColumnClick);
    connect(selectedlist->header(), &QHeaderView::sectionClicked, this,
            &TForm1::selectedlistColumnClick);
}

// The halves of switching the preview off and on, without changing whether it is enabled: a
// file about to be moved or deleted is let go of first.
void TForm1::previewOff() {
    // Pending views are dropped before the media or fax viewer is closed. Neither viewer is still
    // showing when the blank panel comes to the front.
    dropPendingViews();
    // The player and the fax view let go of the file, so that it can be moved or deleted.
    if (ShownKind == lumetra::ViewerKind::Media)
        PanelWMP->closeFile();
    else if (ShownKind == lumetra::ViewerKind::Fax)
        PanelFax->Empty();
    showBlankPanel();
}

void TForm1::previewOn() {
    // Calls PreviewCurrentFile only when the preview is enabled. With it disabled, nothing is
    // shown again and the blank panel stays.
    if (PreviewEnabled)
        PreviewCurrentFile();
}

void TForm1::showBlankPanel() {
    // The empty text clears any message a viewer left on the blank panel.
    PanelBlank->setText(QString());
    bringToFront(PanelBlank);
}

// Folders are skipped, so a selection of only folders gives an empty list. Files keep the order
// selectedItems gives them.
QStringList TForm1::CollectSelectedShellFiles() const {
    QStringList paths;
    for (const ShellList::Item& item : list->selectedItems()) {
        if (!item.isFolder)
            paths.append(item.path);
    }
    return paths;
}

// Each failed path gets its own message box, after the whole transfer has run. The return value is
// outcome.done, the count given by runFileTransfer.
int TForm1::transferFiles(const QStringList& paths, const QString& target, bool move) {
    const FileTransferOutcome outcome = runFileTransfer(this, paths, target, move);
    for (const QString& path : outcome.failed)
        UserDialogs::message(
            this, (move ? "Failed to move the file:\n" : "Failed to copy the file:\n") + path);
    return outcome.done;
}

// For example, a count of 3 with move set shows "3 files moved."; the message is shown even for 0.
void TForm1::reportTransferred(int count, bool move) {
    UserDialogs::message(this,
                         QString::number(count) + (move ? " files moved." : " files copied."));
}

void TForm1::ToolButton24Click() {
    const QList<ShellList::Item> items = list->selectedItems();
    // Only the first selected item is checked. A selection that starts with a folder is refused.
    // One that starts with a file adds only its files, because CollectSelectedShellFiles drops the
    // folders.
    if (items.isEmpty() || items.first().isFolder) {
        UserDialogs::message(this, "Please select a file to add.");
        return;
    }
    Commonfunc::AddFileRows(selectedlist, CollectSelectedShellFiles());
}

void TForm1::ToolButton7Click() {
    // An empty selection returns without a word. A selection of folders alone passes, deletes
    // nothing, and still refreshes the list.
    if (list->selectedItems().isEmpty())
        return;
    const QStringList paths = CollectSelectedShellFiles();
    // The paths are collected before the preview is let go of, and the files are released before
    // any deletion.
    previewOff();
    // For good and unasked, as the toolbar's Delete always did; a failure is passed over.
    for (const QString& path : paths)
        (void)lumetra::deleteFile(localPath(path));
    previewOn();
    list->refresh();
    // Runs after previewOn, so the blank panel ends in front even when the preview has shown a
    // file again.
    showBlankPanel();
}

// Cancelling the folder dialog returns before the preview is touched. A copy never releases the
// shown file or refreshes the list, since the files stay where they are.
void TForm1::copyOrMoveShellFiles(bool move) {
    if (list->selectedItems().isEmpty())
        return;
    const QStringList paths = CollectSelectedShellFiles();
    const QString target = UserDialogs::chooseFolder(this, move ? MoveTitle : CopyTitle);
    if (target.isEmpty())
        return;
    if (move)
        previewOff();
    const int count = transferFiles(paths, target, move);
    if (move)
        previewOn();
    reportTransferred(count, move);
    if (move) {
        list->refresh();
        showBlankPanel();
    }
}

void TForm1::ToolButton28Click() {
    copyOrMoveShellFiles(false);
}

void TForm1::ToolButton29Click() {
    copyOrMoveShellFiles(true);
}

void TForm1::ToolButton33Click() {
    list->refresh();
}

// The row captions are handed over as the paths to transfer. The count message is shown after the
// transfer, and for a move only after the rows are removed.
void TForm1::transferSelectedRows(QTreeWidget* view, bool move) {
    const QStringList captions = Commonfunc::SelectedCaptions(view);
    if (captions.isEmpty()) {
        UserDialogs::message(this,
                             move ? "you select 0 files to move." : "you select 0 files to copy.");
        return;
    }
    const QString target = UserDialogs::chooseFolder(this, move ? MoveTitle : CopyTitle);
    if (target.isEmpty())
        return;
    const int count = transferFiles(captions, target, move);
    // Every selected row goes, moved or not: the list holds what is left to do.
    if (move)
        Commonfunc::RemoveSelectedRows(view);
    reportTransferred(count, move);
}

// The shown file may be among those moved: it is let go of first, and the blank panel ends in
// front even when the user cancels.
void TForm1::moveRowsWithPreviewOff(QTreeWidget* view) {
    previewOff();
    MoveSelectedRows(view);
    previewOn();
    showBlankPanel();
}

void TForm1::CopySelectedRows(QTreeWidget* view) {
    transferSelectedRows(view, false);
}

void TForm1::MoveSelectedRows(QTreeWidget* view) {
    transferSelectedRows(view, true);
}

void TForm1::ToolButton40Click() {
    slist->selectAll();
}

// Follows the same pattern as the shell list's Delete: release the file, delete, preview again,
// then leave the blank panel in front.
void TForm1::ToolButton27Click() {
    previewOff();
    Commonfunc::DeleteSelectedRowFiles(slist);
    previewOn();
    showBlankPanel();
}

void TForm1::Copysearchedfilestonewfolder1Click() {
    CopySelectedRows(slist);
}

void TForm1::ToolButton26Click() {
    moveRowsWithPreviewOff(slist);
}

void TForm1::ToolButton42Click() {
    selectedlist->selectAll();
}

void TForm1::ToolButton8Click() {
    // Unlike the found list's Delete, this goes through SetPreviewEnabled, so the preview ends up
    // enabled whatever it was before.
    SetPreviewEnabled(false);
    Commonfunc::DeleteSelectedRowFiles(selectedlist);
    SetPreviewEnabled(true);
    showBlankPanel();
}

void TForm1::ToolButton9Click() {
    CopySelectedRows(selectedlist);
}

void TForm1::ToolButton10Click() {
    moveRowsWithPreviewOff(selectedlist);
}

void TForm1::ToolButton31Click() {
    // Drops the selected rows from the marked list only; DeleteSelectedRowFiles is not called
    // here.
    Commonfunc::RemoveSelectedRows(selectedlist);
}

void TForm1::slistColumnClick(int column) {
    // The column click updates the shared sort state before slist is sorted with it.
    FileRowSort.click(column);
    sortFileRows(slist, FileRowSort);
}

void TForm1::selectedlistColumnClick(int column) {
    FileRowSort.click(column);
    sortFileRows(selectedlist, FileRowSort);
}

// Does the same as the Refresh button, from the menu.
void TForm1::Refresh1Click() {
    list->refresh();
}

void TForm1::CreateNewTextDocument1Click() {
    // The document goes into the folder selected in the tree, which may differ from the folder the
    // list shows. On failure the error is shown and the list is left as it was.
    const auto created = lumetra::createNewTextDocument(localPath(tree->selectedPath()));
    if (!created) {
        UserDialogs::message(this, QString::fromStdString(created.error().message));
        return;
    }
    list->refresh();
}
