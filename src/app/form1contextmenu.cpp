// The file list's context menus: one for the items under the mouse, PopupShell for the folder.
#include "app/form1.h"
#include "core/desktop/trash.h"
#include "core/fileops/deletefile.h"
#include "core/fileops/newfolder.h"
#include "core/fileops/renameentry.h"
#include "loaders/localpath.h"
#include "widgets/fileclipboard.h"
#include "widgets/openwith.h"
#include "widgets/propertiesdialog.h"
#include "widgets/shelllist.h"
#include "widgets/shellservices.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace {

// Collects the paths in the order the items are given; no items give an empty list.
QStringList pathsOf(const QList<ShellList::Item>& items) {
    QStringList paths;
    for (const ShellList::Item& item : items)
        paths.append(item.path);
    return paths;
}

} // namespace

// Fills PopupShell, the menu for empty space in the list; Paste, the new folder and Properties act
// on the list's current folder, not on a selection.
void TForm1::addShellMenuCommands() {
    connect(PopupShell->addAction("Refresh"), &QAction::triggered, this, &TForm1::Refresh1Click);
    connect(PopupShell->addAction("Paste"), &QAction::triggered, this, &TForm1::Paste1Click);
    connect(PopupShell->addAction("Create New Folder"), &QAction::triggered, this,
            &TForm1::Createnewfolder1Click);
    connect(PopupShell->addAction("Create New Text Document"), &QAction::triggered, this,
            &TForm1::CreateNewTextDocument1Click);
    PopupShell->addSeparator();
    connect(PopupShell->addAction("Properties"), &QAction::triggered, this,
            &TForm1::Property1Click);
}

void TForm1::showProperties(const QString& path) {
    // The dialog is modeless and deletes itself on close, so several can be open at once and
    // TForm1 keeps no pointer to any of them.
    auto* dialog = new PropertiesDialog(path, m_ansiCodePage, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void TForm1::Property1Click() {
    showProperties(list->folder());
}

void TForm1::listContextMenu(const QPoint& at) {
    // A negative row means the press landed on empty space, which gets the folder menu instead of
    // the item menu.
    const int row = list->rowAt(at);
    if (row < 0) {
        PopupShell->popup(list->mapToGlobal(at));
        return;
    }
    // As in a desktop file manager: a click outside the selection selects the item clicked.
    if (!list->isRowSelected(row))
        list->selectRow(row);
    // A new menu is built for each click and deleted when closed, so it always reflects the
    // selection as it was at that click.
    QMenu* menu = createItemMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list->mapToGlobal(at));
}

QMenu* TForm1::createItemMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    connect(menu->addAction("Mark the file"), &QAction::triggered, this,
            &TForm1::ToolButton24Click);
    // Favourite folders and files come with their own menus.
    menu->addAction("Add to Favorites")->setEnabled(false);
    menu->addSeparator();
    // Items and paths are copied into each lambda, so the commands act on the selection as it was
    // when the menu was built, even if it changes while the menu is open.
    const QList<ShellList::Item> items = list->selectedItems();
    connect(menu->addAction("Open"), &QAction::triggered, this, [items] {
        for (const ShellList::Item& item : items)
            ShellServices::open(item.path);
    });
    const QStringList paths = pathsOf(items);
    // Finding the applications reads every desktop entry: only when the user asks for them.
    QMenu* openWith = menu->addMenu("Open With");
    // The submenu is filled on its first showing only; the isEmpty check keeps later openings from
    // adding the applications a second time.
    connect(openWith, &QMenu::aboutToShow, this, [this, openWith, paths] {
        if (openWith->isEmpty())
            OpenWith::fillMenu(openWith, paths, this);
    });
    menu->addSeparator();
    connect(menu->addAction("Cut"), &QAction::triggered, this,
            [paths] { QGuiApplication::clipboard()->setMimeData(fileClipboardData(paths, true)); });
    connect(menu->addAction("Copy"), &QAction::triggered, this, [paths] {
        QGuiApplication::clipboard()->setMimeData(fileClipboardData(paths, false));
    });
    menu->addSeparator();
    // Rename ignores the captured paths and starts in-place editing of whichever row is first
    // selected when the command runs.
    connect(menu->addAction("Rename"), &QAction::triggered, this,
            [this] { list->editName(list->firstSelectedRow()); });
    connect(menu->addAction("Move to Trash"), &QAction::triggered, this,
            [this, paths] { removeListedEntries(paths, true); });
    connect(menu->addAction("Delete"), &QAction::triggered, this,
            [this, paths] { removeListedEntries(paths, false); });
    menu->addSeparator();
    // Properties shows only the first path; listContextMenu selects a row before building this
    // menu, so from there paths always holds at least one entry.
    connect(menu->addAction("Properties"), &QAction::triggered, this,
            [this, first = paths.first()] { showProperties(first); });
    return menu;
}

void TForm1::removeListedEntries(const QStringList& paths, bool toTrash) {
    // Moving to the trash needs no confirmation; only permanent deletion asks, naming the count,
    // such as "Delete the 3 selected items for good?".
    if (!toTrash &&
        !UserDialogs::askYesNo(
            this, QString("Delete the %1 selected items for good?").arg(paths.size()), true))
        return;
    // The preview is switched off around the removals and back on afterwards, since the file being
    // shown may be one of them.
    previewOff();
    // Each failure is reported in its own message and the loop goes on with the remaining paths,
    // so one bad entry does not stop the rest.
    for (const QString& path : paths) {
        const lumetra::Status done =
            toTrash ? lumetra::moveToTrash(localPath(path)) : lumetra::deleteFile(localPath(path));
        if (!done)
            UserDialogs::message(this, QString::fromStdString(done.error().message));
    }
    previewOn();
    list->refresh();
    showBlankPanel();
}

void TForm1::renameListedEntry(const QString& path, const QString& newName) {
    // A typed name is UTF-8 on disk; an entry of that name is never replaced.
    const lumetra::Status done = lumetra::renameEntry(localPath(path), localPath(newName).native());
    if (!done) {
        UserDialogs::message(this, QString::fromStdString(done.error().message));
        return;
    }
    list->refresh();
}

void TForm1::Createnewfolder1Click() {
    // createNewFolder chooses the name; on success the list is refreshed and the new name is
    // opened for editing, so the user can type a name of their own straight away.
    const auto created = lumetra::createNewFolder(localPath(list->folder()));
    if (!created) {
        UserDialogs::message(this, QString::fromStdString(created.error().message));
        return;
    }
    list->refreshAndEditName(fromLocalPath(created->filename().native()));
}

void TForm1::Paste1Click() {
    const ClipboardFiles files = filesOnClipboard(QGuiApplication::clipboard()->mimeData());
    if (files.paths.isEmpty())
        return;
    // Only a cut moves the sources, so only then is the preview switched off; a copy leaves the
    // shown file where it is.
    if (files.cut)
        previewOff();
    // done counts the entries transferred; if none moved, the cut stays on the clipboard and can
    // be pasted again.
    const int done = transferFiles(files.paths, list->folder(), files.cut);
    // Cut files live in one place only: the clipboard no longer names them.
    if (files.cut && done > 0)
        QGuiApplication::clipboard()->clear();
    if (files.cut) {
        previewOn();
        showBlankPanel();
    }
    list->refresh();
}
