#pragma once

#include <QStringList>

class QTreeWidget;

// Row helpers of the report lists ("Found Files", "Marked Files" and the settings dialogs' lists):
// a row's caption is a full path or a value, the other columns its sub-items.
namespace Commonfunc {

// Appends a row: caption values[0], sub-items values[1...] in order.
void AddListRow(QTreeWidget* view, const QStringList& values);
enum Direction { Up = 0, Down = 1 };
// Swaps the topmost selected row's texts with the row above or below and selects that row, so
// the selection follows the moved contents.
void MoveSelectedRow(QTreeWidget* view, int direction);
// Deletes every selected row, keeping the order of the others.
void RemoveSelectedRows(QTreeWidget* view);
// Deletes for good the file each selected row names (failures ignored), then the rows; with no
// row selected it says so instead.
void DeleteSelectedRowFiles(QTreeWidget* view);
// A row for each path no row has as its caption yet (byte for byte): size, type name and
// modification time; size 0 and time zero for a file that cannot be found.
void AddFileRows(QTreeWidget* view, const QStringList& paths);

// The captions of the selected rows, in list order.
QStringList SelectedCaptions(const QTreeWidget* view);

} // namespace Commonfunc
