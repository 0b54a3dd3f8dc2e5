#pragma once

#include <QStyledItemDelegate>

// Report-style grid lines for a QTreeView, which has no grid of its own: each cell draws its
// bottom and right edges.
class GridLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setGridLines(bool on) { m_gridLines = on; }
    bool gridLines() const { return m_gridLines; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool m_gridLines = false;
};
