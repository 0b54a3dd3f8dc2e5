/*
 * Holds one folder's entries in sorted order, with a hash from name to row, and replaces both at
 * once through a model reset. Changing the folder, masks or hide-folders flag, refreshing and
 * sorting all go through start. start cancels the job before, raises a generation number and runs
 * a job on a one-thread pool. The job reads the folder or reuses the shown rows, sorts them,
 * builds the hash and queues apply on this object's thread, which takes only the newest
 * generation. A watcher schedules throttled refreshes, which are held while a name is edited.
 * Thumbnails are left to ShellThumbnails, which hears of the items, the size and the rows on
 * screen.
 */
#include "widgets/shelllistmodel.h"

#include "loaders/localpath.h"
#include "widgets/shelllistreader.h"
#include "widgets/shellservices.h"
#include "widgets/shellthumbnails.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <utility>

ShellListModel::ShellListModel(QObject* parent)
    : QAbstractTableModel(parent), m_thumbnails(new ShellThumbnails(this)) {
    // One reader at a time: a superseded read is cancelled and the next one queues behind it.
    m_pool.setMaxThreadCount(1);
    m_refreshTimer.setSingleShot(true);
    // A change seen by the watcher reaches refreshForChange through this timer, never directly.
    connect(&m_refreshTimer, &QTimer::timeout, this, &ShellListModel::refreshForChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &ShellListModel::scheduleRefresh);
    m_folderIcon = ShellServices::folderIcon();
    connect(m_thumbnails, &ShellThumbnails::changed, this, &ShellListModel::thumbnailChanged);
    connect(m_thumbnails, &ShellThumbnails::idle, this, &ShellListModel::thumbnailsIdle);
}

ShellListModel::~ShellListModel() {
    // The reader posts its result to this object: it must be done before the object goes.
    if (m_cancel)
        m_cancel->store(true);
    // Waiting also lets queued discard jobs finish, since they share the pool.
    m_pool.waitForDone();
}

void ShellListModel::setFolder(const QString& folder) {
    if (folder == m_folder)
        return;
    // Only the folder shown is watched.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    // A change refresh due for the old folder would only reread the new one.
    m_refreshTimer.stop();
    beginResetModel();
    // The old lists are taken out and left empty, so the views see no rows until the new folder's
    // fill is applied.
    discard(std::exchange(m_entries, {}), std::exchange(m_rows, {}));
    m_folder = folder;
    // The rows on screen are forgotten, so the next setVisibleRows is not skipped as unchanged.
    m_firstVisible = m_lastVisible = -1;
    endResetModel();
    // The work for the folder left stops here.
    m_thumbnails->setItems(folder, m_entries);
    if (!folder.isEmpty())
        m_watcher.addPath(folder);
    start(true);
}

void ShellListModel::setNameMasks(const QString& masks) {
    if (masks == m_masksText)
        return;
    m_masksText = masks;
    m_masks = WildcardMasks(masks);
    start(true);
}

void ShellListModel::setHideFolders(bool hide) {
    if (hide == m_hideFolders)
        return;
    m_hideFolders = hide;
    start(true);
}

void ShellListModel::refresh() {
    m_refreshTimer.stop();
    // This refresh covers any one that was held, so it is no longer owed.
    m_heldRefreshDue = false;
    start(true);
}

void ShellListModel::holdChangeRefreshes(bool hold) {
    m_refreshesHeld = hold;
    // Lifting the hold runs the refresh that was owed, if any.
    if (!hold && m_heldRefreshDue)
        refresh();
}

void ShellListModel::refreshForChange() {
    if (m_refreshesHeld) {
        m_heldRefreshDue = true;
        // The change is noted rather than lost; lifting the hold reads the folder then.
        emit changeRefreshHeld();
    } else
        refresh();
}

QString ShellListModel::path(int row) const {
    const QString& name = m_entries.at(row).name;
    // The root "/" gives "/a", and "/home/u" gives "/home/u/a".
    return m_folder.endsWith(u'/') ? m_folder + name : m_folder + u'/' + name;
}

void ShellListModel::setFileTypeTable(const lumetra::FileTypeTable& table) {
    m_thumbnails->setFileTypeTable(table);
    m_thumbnails->setItems(m_folder, m_entries);
}

void ShellListModel::setThumbnailSize(int pixels, qreal ratio) {
    const bool wasOn = m_thumbnails->isOn();
    m_thumbnails->setSize(pixels, ratio);
    if (m_thumbnails->isOn())
        m_thumbnails->setItems(m_folder, m_entries);
    // Icons change when thumbnails are turned on, off or resized, so every Name cell's decoration
    // is redrawn; with thumbnails off before and after, nothing is sent.
    if ((wasOn || m_thumbnails->isOn()) && !m_entries.isEmpty())
        emit dataChanged(index(0, ShellEntry::Name), index(rowCount() - 1, ShellEntry::Name),
                         {Qt::DecorationRole});
}

void ShellListModel::setVisibleRows(int first, int last) {
    first = std::max(first, 0);
    // With no rows, last becomes -1, and the loop below copies nothing.
    last = std::min(last, rowCount() - 1);
    // An unchanged range, or thumbnails off, sends nothing to the thumbnail maker.
    if ((first == m_firstVisible && last == m_lastVisible) || !m_thumbnails->isOn())
        return;
    m_firstVisible = first;
    m_lastVisible = last;
    QList<ShellEntry> shown;
    for (int row = first; row <= last; ++row)
        shown.append(m_entries.at(row));
    m_thumbnails->showing(shown);
}

bool ShellListModel::isMakingThumbnails() const {
    return m_thumbnails->isBusy();
}

void ShellListModel::thumbnailChanged(const QString& name) {
    // A name no longer listed is ignored.
    if (const int row = rowOf(name); row >= 0)
        emit dataChanged(index(row, ShellEntry::Name), index(row, ShellEntry::Name),
                         {Qt::DecorationRole});
}

void ShellListModel::start(bool fill) {
    // Each job has its own flag, so making a new one never clears the cancel of the job before.
    if (m_cancel)
        m_cancel->store(true);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    // A re-sort works on the rows shown; it must not swallow a fill that is still running.
    fill = fill || m_fillPending;
    m_fillPending = fill;
    // The generation lets apply drop a result that a newer start has overtaken even if it missed
    // its cancel.
    const quint64 generation = ++m_generation;
    // Only fills are timed; the time becomes m_lastFillMs for the refresh throttle.
    if (fill)
        m_jobClock.start();

    // A re-sort copies the rows shown, while a fill starts from nothing and reads the disk.
    const QList<ShellEntry> shown = fill ? QList<ShellEntry>() : m_entries;
    // The folder, masks, flag and sort order are captured as values when the job is queued, so
    // later changes to the members cannot reach a running job.
    m_pool.start([this, cancel, generation, fill, shown, folder = m_folder, masks = m_masks,
                  hideFolders = m_hideFolders, column = m_sortColumn, order = m_sortOrder] {
        QList<ShellEntry> entries =
            fill ? ShellListReader::read(folder, masks, hideFolders, *cancel) : shown;
        if (cancel->load())
            return;
        // Entries are sorted before the hash is built, so the hash maps each name to its row in
        // the shown order.
        ShellListReader::sort(entries, column, order);
        QHash<QString, int> rows;
        rows.reserve(entries.size());
        for (int row = 0; row < entries.size(); ++row)
            rows.insert(entries.at(row).name, row);
        if (cancel->load())
            return;
        // The result is queued to this object's thread, because the model's rows may only change
        // there.
        QMetaObject::invokeMethod(
            this, [=, this] { apply(generation, fill, entries, rows); }, Qt::QueuedConnection);
    });
}

void ShellListModel::apply(quint64 generation, bool fill, const QList<ShellEntry>& entries,
                           const QHash<QString, int>& rows) {
    // Any result but the newest is dropped here.
    if (generation != m_generation)
        return;
    // The pending fill is cleared only when the newest result lands, which is why a re-sort
    // started meanwhile still fills.
    m_fillPending = false;
    beginResetModel();
    discard(std::exchange(m_entries, entries), std::exchange(m_rows, rows));
    m_firstVisible = m_lastVisible = -1;
    endResetModel();
    m_thumbnails->setItems(m_folder, m_entries);
    if (fill) {
        // The time runs from start to apply, and scheduleRefresh throttles by it.
        m_lastFillMs = m_jobClock.elapsed();
        emit fillComplete(int(m_entries.size()));
    }
}

// On the one-thread pool, this job runs after any reader queued before it.
void ShellListModel::discard(QList<ShellEntry> entries, QHash<QString, int> rows) {
    // Freeing 100,000 names takes the window tens of milliseconds: the reader's thread does it.
    m_pool.start([entries = std::move(entries), rows = std::move(rows)]() mutable {
        // The lists are freed here, on the pool's thread.
        entries = {};
        rows = {};
    });
}

// A fill of 40 ms gives 80 ms, raised to 300, and a fill of 4 s gives 8 s, cut to 5000.
void ShellListModel::scheduleRefresh() {
    // Throttled rather than debounced, so that a folder written to without pause still
    // updates; a folder that is slow to read is read less often.
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start(int(std::clamp<qint64>(2 * m_lastFillMs, 300, 5000)));
}

int ShellListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ShellListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ShellEntry::ColumnCount;
}

QVariant ShellListModel::data(const QModelIndex& index, int role) const {
    // A view may ask with an index from before a reset, so rows past the end give nothing.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const ShellEntry& entry = m_entries.at(index.row());
    const int column = index.column();
    if (role == Qt::EditRole && column == ShellEntry::Name)
        return readablePath(entry.name);
    if (role == Qt::DisplayRole) {
        switch (column) {
        case ShellEntry::Name:
            return readablePath(entry.name);
        case ShellEntry::Size:
            return entry.isFolder ? QString()
                                  : QLocale().formattedDataSize(entry.size, 1,
                                                                QLocale::DataSizeTraditionalFormat);
        case ShellEntry::Type:
            return entry.isFolder ? QStringLiteral("Folder")
                                  : ShellServices::typeNameOfName(entry.name);
        case ShellEntry::Modified:
            // The time is shown in the local time zone, in the locale's short format.
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(entry.modified),
                                      QLocale::ShortFormat);
        }
    } else if (role == Qt::DecorationRole && column == ShellEntry::Name) {
        return iconOf(entry);
    } else if (role == Qt::TextAlignmentRole && column == ShellEntry::Size) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    } else if (role == Qt::ToolTipRole && column == ShellEntry::Name) {
        // The tooltip shows the whole path, not just the name.
        return readablePath(path(index.row()));
    }
    return {};
}

QIcon ShellListModel::iconOf(const ShellEntry& entry) const {
    if (entry.isFolder)
        return m_folderIcon;
    // A finished thumbnail wins over the type icon.
    if (QIcon thumbnail = m_thumbnails->icon(entry); !thumbnail.isNull())
        return thumbnail;
    const QString type = ShellServices::typeNameOfName(entry.name);
    // Type icons are cached by type name, so files of one type share one icon.
    auto found = m_icons.constFind(type);
    if (found == m_icons.constEnd())
        found = m_icons.insert(type, ShellServices::iconOfName(entry.name));
    return *found;
}

QVariant ShellListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char* const captions[] = {"Name", "Size", "Type", "Date Modified"};
        // Captions follow the Column order; any other section gets none.
        return section >= 0 && section < ShellEntry::ColumnCount ? QString(captions[section])
                                                                 : QVariant();
    }
    if (role == Qt::TextAlignmentRole && section == ShellEntry::Size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ShellListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Names are edited only when asked for (Rename): the views start no editor themselves.
    const Qt::ItemFlags editable =
        index.column() == ShellEntry::Name ? Qt::ItemIsEditable : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | editable;
}

bool ShellListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != ShellEntry::Name ||
        index.row() >= m_entries.size())
        return false;
    const QString newName = value.toString();
    // The name is compared in the same readable form the editor showed, so closing without a
    // change asks for no rename.
    if (newName != readablePath(m_entries.at(index.row()).name))
        emit renameRequested(path(index.row()), newName);
    // The row changes when the folder is read again after the rename.
    return false;
}

void ShellListModel::sort(int column, Qt::SortOrder order) {
    // The order already in use starts no job.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // Sorting reorders the rows shown without reading the disk again.
    start(false);
}
