/*
 * Edits the rows of a QTreeWidget through its top-level items, with column 0 as the caption.
 * AddFileRows builds rows with AddListRow. DeleteSelectedRowFiles takes the captions from
 * SelectedCaptions and then drops those rows with RemoveSelectedRows. Selection is read from each
 * item's isSelected, not from the current item.
 */
#include "widgets/commonfunc.h"

#include "core/fileops/deletefile.h"
#include "loaders/localpath.h"
#include "widgets/filefacts.h"
#include "widgets/shellservices.h"
#include "widgets/userdialogs.h"

#include <QSet>
#include <QTreeWidget>

namespace Commonfunc {

void AddListRow(QTreeWidget* view, const QStringList& values) {
    // The new item is right-aligned in column 1 only when the header's column 1 is, so lists
    // without a size column keep the default.
    auto* item = new QTreeWidgetItem(values);
    // Sizes stand right-aligned under their header.
    if (view->columnCount() > 1 && view->headerItem()->textAlignment(1) & Qt::AlignRight)
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    view->addTopLevelItem(item);
}

void MoveSelectedRow(QTreeWidget* view, int direction) {
    view->setFocus();
    int row = -1;
    // The loop stops at the first selected row, so with several rows selected only the topmost one
    // moves.
    for (int index = 0; index < view->topLevelItemCount() && row < 0; ++index) {
        if (view->topLevelItem(index)->isSelected())
            row = index;
    }
    if (row < 0)
        return;
    // Any direction other than Up counts as Down. Moving row 0 up gives -1 and moving the last row
    // down gives the row count; both leave the list unchanged.
    const int other = direction == Up ? row - 1 : row + 1;
    if (other < 0 || other >= view->topLevelItemCount())
        return;
    QTreeWidgetItem* moved = view->topLevelItem(row);
    QTreeWidgetItem* target = view->topLevelItem(other);
    // Only texts are swapped. The items stay where they are, so anything else set on an item stays
    // with its position.
    for (int column = 0; column < view->columnCount(); ++column) {
        const QString text = moved->text(column);
        moved->setText(column, target->text(column));
        target->setText(column, text);
    }
    view->clearSelection();
    // The selection moves to the target row, so repeated Up or Down calls keep moving the same
    // contents.
    view->setCurrentItem(target, 0,
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollToItem(target);
}

void RemoveSelectedRows(QTreeWidget* view) {
    // Going from the last row back to the first means taking a row out never shifts the rows still
    // to be visited. With rows 1 and 2 selected, 2 goes first and then 1.
    for (int index = view->topLevelItemCount() - 1; index >= 0; --index) {
        if (view->topLevelItem(index)->isSelected())
            delete view->takeTopLevelItem(index);
    }
}

void DeleteSelectedRowFiles(QTreeWidget* view) {
    // The captions are read before any row is removed, because RemoveSelectedRows deletes the
    // items they come from.
    const QStringList captions = SelectedCaptions(view);
    if (captions.isEmpty()) {
        UserDialogs::message(view->window(), "you select 0 files to delete.");
        return;
    }
    // A failed delete (gone already, no permission) leaves nothing to tell: the row goes anyway.
    for (const QString& caption : captions)
        (void)lumetra::deleteFile(localPath(caption));
    RemoveSelectedRows(view);
}

void AddFileRows(QTreeWidget* view, const QStringList& paths) {
    // The set starts with the existing captions and grows with each path added, so a path given
    // twice in paths also gets only one row.
    QSet<QString> present;
    for (int index = 0; index < view->topLevelItemCount(); ++index)
        present.insert(view->topLevelItem(index)->text(0));
    for (const QString& path : paths) {
        // Names are bytes: two names differing only in case or normalisation are two files.
        if (present.contains(path))
            continue;
        present.insert(path);
        const FileFacts facts = fileFacts(path);
        // A file not found shows size 0 and the time the status bar shows for it.
        AddListRow(view, {path, QString::number(facts.size), ShellServices::typeName(path),
                          fileTimeText(facts.modified)});
    }
}

QStringList SelectedCaptions(const QTreeWidget* view) {
    QStringList captions;
    for (int index = 0; index < view->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* item = view->topLevelItem(index);
        if (item->isSelected())
            captions.append(item->text(0));
    }
    return captions;
}

} // namespace Commonfunc
