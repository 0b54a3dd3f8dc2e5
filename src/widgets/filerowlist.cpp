#include "widgets/filerowlist.h"

#include "widgets/gridlinedelegate.h"

#include <QHeaderView>

FileRowList::FileRowList(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(4);
    setHeaderLabels({"Name", "Size(Bytes)", "Type", "Date modified"});
    const int widths[] = {260, 100, 100, 100};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
    headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The window sorts by the column clicked; the view itself does not sort.
    header()->setSectionsClickable(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* grid = new GridLineDelegate(this);
    grid->setGridLines(true);
    setItemDelegate(grid);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                if (!selected.isEmpty())
                    emit itemSelected();
            });
}

int FileRowList::firstSelectedRow() const {
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

QString FileRowList::firstSelectedCaption() const {
    return caption(firstSelectedRow());
}

QString FileRowList::caption(int row) const {
    const QTreeWidgetItem* item = row < 0 ? nullptr : topLevelItem(row);
    return item ? item->text(0) : QString();
}

void FileRowList::selectRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    clearSelection();
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
}
