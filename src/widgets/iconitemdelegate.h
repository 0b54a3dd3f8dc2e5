#pragma once

#include <QStyledItemDelegate>

// Items of the icon and list styles take their whole grid cell, so that names are cut only
// where the cell ends; the default hint gives a wrapped icon-mode name little more than the
// icon's width.
class IconItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setItemSize(const QSize& size) { m_itemSize = size; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QSize m_itemSize;
};
