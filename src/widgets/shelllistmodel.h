#pragma once

#include "widgets/shellentry.h"
#include "widgets/wildcardmasks.h"

namespace lumetra {
class FileTypeTable;
}
class ShellThumbnails;

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>

// The items of one folder for the shell list. The folder is read and sorted on a worker thread
// and the result replaces the rows in one model reset; QFileSystemModel does this work on the
// user-interface thread and freezes the window for seconds on a folder of 100,000 files.
class ShellListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ShellListModel(QObject* parent = nullptr);
    ~ShellListModel() override;

    // Empties the list at once and fills it with the new folder's items in the background.
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }
    void setNameMasks(const QString& masks);
    void setHideFolders(bool hide);
    bool hideFolders() const { return m_hideFolders; }
    // Reads the folder again; the old rows stay until the new ones are ready.
    void refresh();
    // A reading whose rows have not arrived yet.
    bool filling() const { return m_fillPending; }
    // While held, changes other programs make to the folder wait to be shown: a new reading
    // would close the editor of a name the user is typing.
    void holdChangeRefreshes(bool hold);

    // Pictures show thumbnails fitting a square of that many device pixels drawn at `ratio`,
    // which pictures are and how they decode told by the table; 0 pixels shows type icons.
    void setFileTypeTable(const lumetra::FileTypeTable& table);
    void setThumbnailSize(int pixels, qreal ratio);
    // The rows on screen, whose thumbnails come first.
    void setVisibleRows(int first, int last);
    bool isMakingThumbnails() const;

    QString name(int row) const { return m_entries.at(row).name; }
    QString path(int row) const;
    bool isFolder(int row) const { return m_entries.at(row).isFolder; }
    // The row of the item of that name, -1 when none.
    int rowOf(const QString& name) const { return m_rows.value(name, -1); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A name typed over an item's: the model asks for the rename, it does not do it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // The folder has been read (after a new folder, a filter change or a refresh).
    void fillComplete(int itemCount);
    // Every thumbnail of the rows listed has been made or found missing.
    void thumbnailsIdle();
    void renameRequested(const QString& path, const QString& newName);
    // The folder changed while refreshes were held; it is read once they are released.
    void changeRefreshHeld();

private:
    void start(bool fill);
    void apply(quint64 generation, bool fill, const QList<ShellEntry>& entries,
               const QHash<QString, int>& rows);
    void discard(QList<ShellEntry> entries, QHash<QString, int> rows);
    void scheduleRefresh();
    void refreshForChange();
    QIcon iconOf(const ShellEntry& entry) const;
    void thumbnailChanged(const QString& name);

    QList<ShellEntry> m_entries;
    // Built by the reader as well: finding the selection again in 100,000 new rows would
    // otherwise cost the window tens of milliseconds.
    QHash<QString, int> m_rows;
    QString m_folder;
    QString m_masksText;
    WildcardMasks m_masks;
    bool m_hideFolders = false;
    int m_sortColumn = ShellEntry::Name;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // Every request gets a generation; results of superseded requests are dropped.
    quint64 m_generation = 0;
    bool m_fillPending = false;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QElapsedTimer m_jobClock;
    qint64 m_lastFillMs = 0;

    QFileSystemWatcher m_watcher;
    QTimer m_refreshTimer;
    bool m_refreshesHeld = false;
    bool m_heldRefreshDue = false;
    QIcon m_folderIcon;
    mutable QHash<QString, QIcon> m_icons; // by type name
    ShellThumbnails* m_thumbnails;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    QThreadPool m_pool;
};
