#pragma once

#include <QTreeWidget>

// "Found Files" and "Marked Files": one row per file, the full path as the row's caption and
// size, type name and modification time beside it.
class FileRowList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FileRowList(QWidget* parent = nullptr);

    int itemCount() const { return topLevelItemCount(); }
    // Row index of the topmost selected row, -1 when none.
    int firstSelectedRow() const;
    // Caption (full path) of the topmost selected row; empty when none.
    QString firstSelectedCaption() const;
    // Caption of a row; empty when there is no such row.
    QString caption(int row) const;
    // Selects exactly that row, makes it current and scrolls to it.
    void selectRow(int row);

signals:
    // A selection change that selected at least one row (not a pure deselection).
    void itemSelected();
};
