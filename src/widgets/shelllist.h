#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class GridLineDelegate;
class IconItemDelegate;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QModelIndex;
class QStackedWidget;
class QTreeView;
class ShellListModel;
namespace lumetra {
class FileTypeTable;
}

// The shell file list: the folders and files of one folder in one of five view styles.
// Filling runs in the background; fillComplete tells when the rows are there.
class ShellList : public QWidget {
    Q_OBJECT
public:
    enum ViewStyle { Details, List, LargeIcons, SmallIcons, Thumbnails };

    struct Item {
        QString path;
        bool isFolder = false;
    };

    explicit ShellList(QWidget* parent = nullptr);

    // Setting the folder already shown does nothing; refresh() reads it again.
    void setFolder(const QString& path);
    QString folder() const;
    // ';'-separated wildcard patterns for the files ("*.txt; *.log"); empty lists every file.
    void setNameMasks(const QString& masks);
    void setHideFolders(bool hide);
    bool hideFolders() const;
    void setGridLines(bool on);
    bool gridLines() const;
    void setViewStyle(ViewStyle style);
    // Which files the thumbnail style shows as pictures, and how they are decoded: as the image
    // viewer does. Without a table every file shows its type icon.
    void setFileTypeTable(const lumetra::FileTypeTable& table);
    // Whether thumbnails of the folder are still being made.
    bool isMakingThumbnails() const;
    void refresh();
    // Shows the parent folder; nothing at the root.
    void goUp();

    // Rows listed now; until fillComplete it counts the rows shown before.
    int itemCount() const;
    // The full path of the item in that row, rows counted in view order.
    QString path(int row) const;
    // The selected items top to bottom.
    QList<Item> selectedItems() const;
    QStringList selectedPaths() const;
    // The full path when exactly one item is selected and it is a file, otherwise empty.
    QString singleSelectedFile() const;
    int firstSelectedRow() const;
    bool isRowSelected(int row) const;
    // The row of the item at a point given in the list's own coordinates; -1 over empty space.
    int rowAt(const QPoint& at) const;
    void clearSelection();
    // Selects just that row, makes it current and scrolls to it; itemSelected follows.
    void selectRow(int row);
    // Opens the editor on the row's name; renameRequested follows a changed name.
    void editName(int row);
    // Reads the folder again, then selects the entry of that name and opens its name's editor.
    void refreshAndEditName(const QString& name);
    // Selects the entry of that name, once the folder has been read; not a selection the user
    // made, so nothing is previewed for it.
    void selectName(const QString& name);

signals:
    void fillComplete(int itemCount);
    // A selection change selected at least one item (pure deselections stay quiet).
    void itemSelected();
    // The list moved to another folder by itself: up, or a folder opened in the list.
    void folderActivated(const QString& path);
    // Double-click or Enter on a file.
    void fileActivated(const QString& path);
    // The thumbnail style has made or found every thumbnail of the folder.
    void thumbnailsIdle();
    // The user typed a new name for the entry at path.
    void renameRequested(const QString& path, const QString& newName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a refill of the same folder keeps: selection, current item and scroll position.
    struct Kept {
        QString folder;
        QSet<QString> selected;
        QString current;
        QString top;
        bool currentVisible = false;
    };

    void activate(const QModelIndex& index);
    // Opens the name for editing; changes to the folder wait until the editor closes.
    void startEditing(const QModelIndex& index);
    void enterFolder(const QString& path);
    void keepState();
    void restoreState();
    QAbstractItemView* activeView() const;
    void updateThumbnailSize();
    void tellVisibleRows();

    ShellListModel* m_model;
    QStackedWidget* m_stack;
    QTreeView* m_details;
    QListView* m_icons;
    GridLineDelegate* m_grid;
    IconItemDelegate* m_iconItems;
    QItemSelectionModel* m_selection;
    ViewStyle m_style = Details;
    Kept m_kept;
    // Set while the list restores its own selection, which is no user selection.
    bool m_restoring = false;
    // After going up, the folder just left is selected once the parent is listed.
    QString m_selectAfterFill;
    bool m_editAfterFill = false;
    // Runs once the view has painted, when its items are laid out, to tell the rows on screen.
    QTimer m_visibleRowsTimer;
};
