#include "widgets/filerowsort.h"

#include "widgets/filefacts.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

char16_t foldAscii(QChar c) {
    const char16_t code = c.unicode();
    return code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code;
}

qint64 compareIgnoringAsciiCase(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = foldAscii(a[i]);
        const char16_t y = foldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

qint64 compareSizes(const QString& a, const QString& b) {
    bool aOk = false;
    bool bOk = false;
    const qint64 x = a.toLongLong(&aOk);
    const qint64 y = b.toLongLong(&bOk);
    qint64 difference = 0;
    if (!aOk || !bOk || __builtin_sub_overflow(x, y, &difference))
        return 0;
    return difference;
}

qint64 compareDays(const QString& a, const QString& b) {
    const QDate x = dayOfFileTimeText(a);
    const QDate y = dayOfFileTimeText(b);
    if (!x.isValid() || !y.isValid())
        return 0;
    return y.daysTo(x) * 100000;
}

} // namespace

void FileRowSortState::click(int column) {
    if (column == SortColumn) {
        SortAscending = !SortAscending;
    } else {
        SortColumn = column;
        SortAscending = true;
    }
}

qint64 compareFileRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column) {
    switch (column) {
    case 0:
    case 2:
        return compareIgnoringAsciiCase(a.text(column), b.text(column));
    case 1:
        return compareSizes(a.text(1), b.text(1));
    case 3:
        return compareDays(a.text(3), b.text(3));
    default:
        return 0;
    }
}

void sortFileRows(QTreeWidget* view, const FileRowSortState& state) {
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> selected;
    for (int index = 0; index < view->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = view->topLevelItem(index);
        rows.push_back(item);
        if (item->isSelected())
            selected.push_back(item);
    }
    QTreeWidgetItem* current = view->currentItem();
    // The same rows stay selected: that is no new selection to preview.
    const QSignalBlocker quiet(view->selectionModel());
    while (view->topLevelItemCount() > 0)
        view->takeTopLevelItem(0);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         const qint64 order = compareFileRows(*a, *b, state.SortColumn);
                         return state.SortAscending ? order < 0 : order > 0;
                     });
    for (QTreeWidgetItem* item : rows)
        view->addTopLevelItem(item);
    if (current)
        view->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    view->viewport()->update();
}
