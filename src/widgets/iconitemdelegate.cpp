#include "widgets/iconitemdelegate.h"

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return m_itemSize.isValid() ? m_itemSize : QStyledItemDelegate::sizeHint(option, index);
}

void IconItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    // The view's icon size; the base class shrinks it to the icon's own proportions.
    const QSize square = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    if ((option->features & QStyleOptionViewItem::HasDecoration) && square.isValid())
        option->decorationSize = square;
}
