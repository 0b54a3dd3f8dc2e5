/*
 * Shows one ShellListModel through two views kept in a stack: a tree for Details and a list view
 * for the other four styles. The two views share one selection model, so changing the style keeps
 * the selection. Each model reset is bracketed by keepState and restoreState, which save the
 * selected names, the current item and the top item by name and put them back when the folder is
 * the same. m_restoring marks selection changes the list makes itself, so itemSelected reports
 * only the user's. In the thumbnail style, painting of the icon view starts a zero-delay timer
 * that samples which rows are on screen and passes them to the model.
 */
#include "widgets/shelllist.h"

#include "widgets/gridlinedelegate.h"
#include "widgets/iconitemdelegate.h"
#include "widgets/shelllistmodel.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

ShellList::ShellList(QWidget* parent)
    : QWidget(parent), m_model(new ShellListModel(this)), m_stack(new QStackedWidget(this)),
      m_details(new QTreeView(m_stack)), m_icons(new QListView(m_stack)),
      m_grid(new GridLineDelegate(m_details)), m_iconItems(new IconItemDelegate(m_icons)) {
    m_details->setModel(m_model);
    m_details->setItemDelegate(m_grid);
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true); // lets the view lay out 100,000 rows in a moment
    m_details->setAllColumnsShowFocus(true);
    // The indicator is set before sorting is enabled, because enabling makes the tree sort at once
    // by the indicator's column and order, which reaches ShellListModel::sort.
    m_details->header()->setSortIndicator(ShellEntry::Name, Qt::AscendingOrder);
    m_details->setSortingEnabled(true);
    // The widths follow ShellEntry's column order Name, Size, Type, Modified, and there must be
    // ColumnCount of them.
    const int widths[] = {260, 90, 160, 140};
    for (int column = 0; column < ShellEntry::ColumnCount; ++column)
        m_details->setColumnWidth(column, widths[column]);

    m_icons->setModel(m_model);
    m_icons->setItemDelegate(m_iconItems);
    // Closing an editor in either view lifts the hold that startEditing put on change refreshes,
    // which runs a refresh that came due while the name was edited.
    for (QAbstractItemDelegate* delegate : {static_cast<QAbstractItemDelegate*>(m_grid),
                                            static_cast<QAbstractItemDelegate*>(m_iconItems)})
        connect(delegate, &QAbstractItemDelegate::closeEditor, m_model,
                [this] { m_model->holdChangeRefreshes(false); });
    // Both views show one selection, so switching the style keeps what the user selected.
    m_selection = m_details->selectionModel();
    // The icon view drops its own selection model and uses the tree's, so both show the same rows.
    m_icons->setSelectionModel(m_selection);
    m_icons->setUniformItemSizes(true);
    m_icons->setResizeMode(QListView::Adjust);
    // Laying out 100,000 icons at once would stall the window; batches keep it responsive.
    m_icons->setLayoutMode(QListView::Batched);
    // At 2000 items a batch, a folder of 100,000 entries is laid out in 50 steps.
    m_icons->setBatchSize(2000);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // No gesture opens an editor; names are edited only through startEditing, whose edit call
        // does not depend on these triggers.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(view, &QAbstractItemView::activated, this, &ShellList::activate);
    }
    m_stack->addWidget(m_details);
    m_stack->addWidget(m_icons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // The tree is the focus proxy to start with, matching the default Details style; setViewStyle
    // moves it.
    setFocusProxy(m_details);

    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // Only selections that add items count, and none made while m_restoring is set.
                if (!m_restoring && !selected.isEmpty())
                    emit itemSelected();
            });
    // The old state is saved before the rows are replaced and put back right after, on every
    // reset.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ShellList::keepState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ShellList::restoreState);
    connect(m_model, &ShellListModel::fillComplete, this, [this](int count) {
        // The name waited for is looked up once the fill is done; if it is not there, it is still
        // cleared, so a name waits for one fill only.
        if (const int row = m_model->rowOf(m_selectAfterFill); row >= 0) {
            const QModelIndex index = m_model->index(row, 0);
            // This selection is the list's own, so itemSelected stays silent for it.
            m_restoring = true;
            m_selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
            m_restoring = false;
            activeView()->scrollTo(index);
            // The editor opens only when the waited-for row was found.
            if (m_editAfterFill)
                startEditing(index);
        }
        m_selectAfterFill.clear();
        m_editAfterFill = false;
        emit fillComplete(count);
    });
    connect(m_model, &ShellListModel::thumbnailsIdle, this, &ShellList::thumbnailsIdle);
    connect(m_model, &ShellListModel::renameRequested, this, &ShellList::renameRequested);
    m_visibleRowsTimer.setSingleShot(true);
    // With a zero interval the timeout runs after the pending paint, and eventFilter starts it
    // only when it is not already running, so a burst of paints gives one count.
    m_visibleRowsTimer.setInterval(0);
    connect(&m_visibleRowsTimer, &QTimer::timeout, this, &ShellList::tellVisibleRows);
    // Every scroll, resize and layout of the view ends in a paint.
    m_icons->viewport()->installEventFilter(this);
    // The shortcut works while focus is in the list or any child of it.
    auto* up = new QShortcut(QKeySequence(Qt::Key_Backspace), this, [this] { goUp(); });
    up->setContext(Qt::WidgetWithChildrenShortcut);
}

void ShellList::setFolder(const QString& path) {
    // "/home/u/a/../b/" becomes "/home/u/b", so two spellings of the folder shown compare equal
    // and do nothing; an empty path stays empty.
    const QString folder = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
    if (folder == m_model->folder())
        return;
    // A name waited for belongs to the folder being left; goUp sets its own one after this call.
    m_selectAfterFill.clear();
    m_model->setFolder(folder);
}

QString ShellList::folder() const {
    return m_model->folder();
}

void ShellList::setNameMasks(const QString& masks) {
    m_model->setNameMasks(masks);
}

void ShellList::setHideFolders(bool hide) {
    m_model->setHideFolders(hide);
}

bool ShellList::hideFolders() const {
    return m_model->hideFolders();
}

void ShellList::setGridLines(bool on) {
    m_grid->setGridLines(on);
    // The delegate's flag alone does not repaint, so the viewport is asked to redraw its lines.
    m_details->viewport()->update();
}

bool ShellList::gridLines() const {
    return m_grid->gridLines();
}

void ShellList::setViewStyle(ViewStyle style) {
    // Focus is read before the page changes, since the view shown now is the one that may have it.
    const bool hadFocus = m_stack->currentWidget()->hasFocus();
    m_style = style;
    if (style != Details) {
        const int line = fontMetrics().height();
        const bool icons = style == LargeIcons || style == Thumbnails;
        // Thumbnails use 96-pixel icons, LargeIcons 32, and List and SmallIcons 16.
        const int iconSize = style == Thumbnails ? 96 : style == LargeIcons ? 32 : 16;
        m_icons->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
        // Static keeps icon mode from letting the user drag items around.
        m_icons->setMovement(QListView::Static); // icon mode turns on free movement
        // List fills columns top to bottom, and the other styles fill rows left to right, both
        // wrapping.
        m_icons->setFlow(style == List ? QListView::TopToBottom : QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setWordWrap(icons);
        m_icons->setIconSize(QSize(iconSize, iconSize));
        // A fixed grid keeps long names from widening every column of the view.
        const QSize grid = icons ? QSize(iconSize + 80, iconSize + 2 * line + 12)
                                 : QSize(220, std::max(iconSize, line) + 4);
        // The delegate draws 4 pixels smaller than the cell, leaving a margin between items.
        m_iconItems->setItemSize(grid - QSize(4, 4));
        m_icons->setGridSize(grid);
    }
    // This runs for every style, so leaving Thumbnails sends a size of 0 to the model.
    updateThumbnailSize();
    QAbstractItemView* view = activeView();
    m_stack->setCurrentWidget(view);
    setFocusProxy(view);
    if (hadFocus)
        view->setFocus();
    // The current item is brought into view in the style just shown.
    if (m_selection->currentIndex().isValid())
        view->scrollTo(m_selection->currentIndex());
}

void ShellList::setFileTypeTable(const lumetra::FileTypeTable& table) {
    m_model->setFileTypeTable(table);
}

bool ShellList::isMakingThumbnails() const {
    return m_model->isMakingThumbnails();
}

bool ShellList::eventFilter(QObject* watched, QEvent* event) {
    // Only the thumbnail style needs the rows on screen, and a running timer already covers this
    // paint.
    if (event->type() == QEvent::Paint && m_style == Thumbnails && !m_visibleRowsTimer.isActive())
        m_visibleRowsTimer.start();
    // The base result is returned, so the paint goes on as usual.
    return QWidget::eventFilter(watched, event);
}

void ShellList::updateThumbnailSize() {
    const qreal ratio = m_icons->devicePixelRatioF();
    // At ratio 1.1, 96-pixel icons give ceil(105.6) = 106 device pixels; other styles give 0.
    const int pixels =
        m_style == Thumbnails ? int(std::ceil(m_icons->iconSize().width() * ratio)) : 0;
    m_model->setThumbnailSize(pixels, ratio);
}

// The rows whose cells lie in the viewport. Rows run left to right, line by line, so the
// first and the last one hit cover the rest; sampling every half cell finds them.
void ShellList::tellVisibleRows() {
    if (m_style != Thumbnails)
        return;
    const QRect area = m_icons->viewport()->rect();
    const QSize grid = m_icons->gridSize();
    if (area.isEmpty() || grid.isEmpty())
        return;
    // A cell is at least one grid step wide and tall, so samples half a cell apart hit every cell.
    // With a 176 by 140 grid, the steps are 88 and 70.
    const int stepX = std::max(grid.width() / 2, 1);
    const int stepY = std::max(grid.height() / 2, 1);
    int first = -1;
    int last = -1;
    for (int y = area.top();; y += stepY) {
        // The last sample of a line is clamped to the bottom edge, so a partly shown bottom row is
        // still hit.
        const int atY = std::min(y, area.bottom());
        for (int x = area.left();; x += stepX) {
            const QModelIndex index = m_icons->indexAt(QPoint(std::min(x, area.right()), atY));
            if (index.isValid()) {
                first = first < 0 ? index.row() : std::min(first, index.row());
                last = std::max(last, index.row());
            }
            if (x >= area.right())
                break;
        }
        if (atY >= area.bottom())
            break;
    }
    // An empty folder, or a viewport over empty space, sends nothing.
    if (first >= 0)
        m_model->setVisibleRows(first, last);
}

void ShellList::refresh() {
    m_model->refresh();
}

void ShellList::goUp() {
    const QString folder = m_model->folder();
    // The root has no parent, and an empty folder has none to go to.
    if (folder.isEmpty() || folder == u"/")
        return;
    const QFileInfo info(folder);
    // For "/home/u/docs" the parent is "/home/u", and "docs" is the name selected once it is
    // listed.
    const QString parent = info.absolutePath();
    enterFolder(parent);
    // This is set after enterFolder because setFolder clears it. The fill ends later, so
    // fillComplete still finds it.
    m_selectAfterFill = info.fileName();
}

int ShellList::itemCount() const {
    return m_model->rowCount();
}

QString ShellList::path(int row) const {
    // A row out of range gives an empty path.
    return row >= 0 && row < itemCount() ? m_model->path(row) : QString();
}

QList<ShellList::Item> ShellList::selectedItems() const {
    QList<int> rows;
    for (const QModelIndex& index : m_selection->selectedRows())
        rows.append(index.row());
    // Selected rows come in the order they were selected, and sorting gives view order.
    std::sort(rows.begin(), rows.end());
    QList<Item> items;
    items.reserve(rows.size());
    for (const int row : std::as_const(rows))
        items.append({m_model->path(row), m_model->isFolder(row)});
    return items;
}

QStringList ShellList::selectedPaths() const {
    QStringList paths;
    for (const Item& item : selectedItems())
        paths.append(item.path);
    return paths;
}

QString ShellList::singleSelectedFile() const {
    const QModelIndexList rows = m_selection->selectedRows();
    // Zero rows, several rows or one folder all give an empty path.
    if (rows.size() != 1 || m_model->isFolder(rows.first().row()))
        return {};
    return m_model->path(rows.first().row());
}

int ShellList::firstSelectedRow() const {
    int first = -1;
    // The first row is the smallest top of all selection ranges; -1 when nothing is selected.
    for (const QItemSelectionRange& range : m_selection->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

bool ShellList::isRowSelected(int row) const {
    return m_selection->isRowSelected(row);
}

int ShellList::rowAt(const QPoint& at) const {
    QAbstractItemView* view = activeView();
    // The view locates items in its viewport's coordinates, so the point is mapped from the list's
    // own.
    const QModelIndex index = view->indexAt(view->viewport()->mapFrom(this, at));
    return index.isValid() ? index.row() : -1;
}

void ShellList::clearSelection() {
    m_selection->clearSelection();
}

void ShellList::selectRow(int row) {
    if (row < 0 || row >= itemCount())
        return;
    // Clear first, so that selecting the row already selected still reports a selection.
    m_selection->clearSelection();
    const QModelIndex index = m_model->index(row, 0);
    m_selection->setCurrentIndex(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    activeView()->scrollTo(index);
}

void ShellList::editName(int row) {
    if (row < 0 || row >= itemCount())
        return;
    const QModelIndex index = m_model->index(row, ShellEntry::Name);
    activeView()->scrollTo(index);
    startEditing(index);
}

void ShellList::startEditing(const QModelIndex& index) {
    activeView()->edit(index);
    // The hold is taken only when an editor widget actually opened, since a refused edit brings no
    // closeEditor to lift it.
    if (activeView()->indexWidget(index))
        m_model->holdChangeRefreshes(true);
}

void ShellList::selectName(const QString& name) {
    // While the model fills, its rows are the old ones, so the name waits for fillComplete even if
    // it is listed now.
    const int row = m_model->filling() ? -1 : m_model->rowOf(name);
    if (row < 0) {
        m_selectAfterFill = name;
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    m_restoring = true;
    m_selection->setCurrentIndex(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_restoring = false;
    activeView()->scrollTo(index);
}

void ShellList::refreshAndEditName(const QString& name) {
    // Both are set before the refresh, whose fill completes later and triggers the select and edit
    // in the fillComplete handler.
    m_selectAfterFill = name;
    m_editAfterFill = true;
    m_model->refresh();
}

void ShellList::activate(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const QString path = m_model->path(index.row());
    // Folders are entered in the list itself, while files are reported to whoever opens them.
    if (m_model->isFolder(index.row()))
        enterFolder(path);
    else
        emit fileActivated(path);
}

void ShellList::enterFolder(const QString& path) {
    setFolder(path);
    emit folderActivated(folder());
}

void ShellList::keepState() {
    // Each reset saves afresh. A reset from setFolder saves the old folder, so restoreState after
    // it finds a different folder and restores nothing.
    m_kept = {m_model->folder(), {}, {}, {}, false};
    // An empty list has nothing to keep but its folder.
    if (m_model->rowCount() == 0)
        return;
    for (const QModelIndex& index : m_selection->selectedRows())
        m_kept.selected.insert(m_model->name(index.row()));
    QAbstractItemView* view = activeView();
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid()) {
        m_kept.current = m_model->name(current.row());
        // The current item is scrolled back to later only if it was on screen now.
        m_kept.currentVisible = view->viewport()->rect().intersects(view->visualRect(current));
    }
    // The item at the viewport's top-left corner marks the scroll position by name, since its row
    // may change.
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    if (top.isValid())
        m_kept.top = m_model->name(top.row());
}

void ShellList::restoreState() {
    if (m_kept.folder != m_model->folder())
        return;
    QList<int> rows;
    for (const QString& name : std::as_const(m_kept.selected)) {
        if (const int row = m_model->rowOf(name); row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = ShellEntry::ColumnCount - 1;
    // Sorted rows 3, 4, 5 and 9 make two ranges: 3 to 5, and 9.
    for (qsizetype first = 0, last = 0; first < rows.size(); first = last) {
        // Consecutive rows make one range: a few ranges select faster than many.
        for (last = first + 1; last < rows.size() && rows[last] == rows[last - 1] + 1;)
            ++last;
        // Each range spans every column, so selectedRows counts these rows as selected.
        selection.select(m_model->index(rows[first], 0),
                         m_model->index(rows[last - 1], lastColumn));
    }
    const int currentRow = m_kept.current.isEmpty() ? -1 : m_model->rowOf(m_kept.current);
    const int topRow = m_kept.top.isEmpty() ? -1 : m_model->rowOf(m_kept.top);
    m_restoring = true;
    if (currentRow >= 0)
        m_selection->setCurrentIndex(m_model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        m_selection->select(selection, QItemSelectionModel::Select);
    m_restoring = false;
    QAbstractItemView* view = activeView();
    // The top row is restored first. The scroll to the current item that follows only moves the
    // view if that item is not already visible.
    if (topRow >= 0)
        view->scrollTo(m_model->index(topRow, 0), QAbstractItemView::PositionAtTop);
    if (currentRow >= 0 && m_kept.currentVisible)
        view->scrollTo(m_model->index(currentRow, 0));
}

QAbstractItemView* ShellList::activeView() const {
    if (m_style == Details)
        return m_details;
    return m_icons;
}
