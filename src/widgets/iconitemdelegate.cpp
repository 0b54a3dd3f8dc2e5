#include "widgets/iconitemdelegate.h"

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return m_itemSize.isValid() ? m_itemSize : QStyledItemDelegate::sizeHint(option, index);
}
