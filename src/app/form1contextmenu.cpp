// The file list's context menus: one for the items under the mouse, PopupShell for the folder.
#include "app/form1.h"
#include "widgets/shelllist.h"
#include "widgets/shellservices.h"

#include <QAction>
#include <QMenu>

void TForm1::addShellMenuCommands() {
    connect(PopupShell->addAction("Refresh"), &QAction::triggered, this, &TForm1::Refresh1Click);
    connect(PopupShell->addAction("Create New Text Document"), &QAction::triggered, this,
            &TForm1::CreateNewTextDocument1Click);
}

void TForm1::listContextMenu(const QPoint& at) {
    const int row = list->rowAt(at);
    if (row < 0) {
        PopupShell->popup(list->mapToGlobal(at));
        return;
    }
    // As in a desktop file manager: a click outside the selection selects the item clicked.
    if (!list->isRowSelected(row))
        list->selectRow(row);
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
    const QList<ShellList::Item> items = list->selectedItems();
    connect(menu->addAction("Open"), &QAction::triggered, this, [items] {
        for (const ShellList::Item& item : items)
            ShellServices::open(item.path);
    });
    return menu;
}
