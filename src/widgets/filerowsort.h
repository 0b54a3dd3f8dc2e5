#pragma once

#include <QtGlobal>

class QTreeWidget;
class QTreeWidgetItem;

// One sort state for "Found Files" and "Marked Files": a click on a header of either list
// changes it.
struct FileRowSortState {
    int SortColumn = 0;
    bool SortAscending = false;

    // A click on column: the same column flips the order, another one sorts ascending by it.
    void click(int column);
};

// Rows compared by a column: names and type names as text with A-Z folded, sizes by their
// decimal value, dates by day. Negative when a comes first in ascending order; 0 when a value
// cannot be read (a size that is no number, a date that is no date).
qint64 compareFileRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column);

// Sorts the rows of view by the state's column and order; the selection stays with its rows.
void sortFileRows(QTreeWidget* view, const FileRowSortState& state);
