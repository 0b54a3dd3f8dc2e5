#pragma once

#include <QStyledItemDelegate>

// Items of the icon and list styles take their whole grid cell, so that names are cut only
// where the cell ends; the default hint gives a wrapped icon-mode name little more than the
// icon's width. Every icon, a thumbnail of any proportions too, is drawn centred in the full
// icon square, so that the names of a line stand at one height.
class IconItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setItemSize(const QSize& size) { m_itemSize = size; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QSize m_itemSize;
};
