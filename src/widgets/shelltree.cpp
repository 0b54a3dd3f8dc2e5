/*
 * Shows only the folders of the whole file system in a one-column tree backed by QFileSystemModel,
 * and reports the selected folder through folderChanged. Selection changes, whether they come from
 * a click or from selectPath, pass through the one selectionChanged handler. That handler drops
 * empty paths and repeats of the last path it reported. selectPath records the parent folder to
 * watch, so that once the model has loaded and sorted it, the current item is scrolled back into
 * view.
 */
#include "widgets/shelltree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QTimer>

ShellTree::ShellTree(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this)) {
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    // Only the name column stays visible.
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    sortByColumn(0, Qt::AscendingOrder);

    // The home folder is where most users go first: open the branches leading to it.
    for (QModelIndex up = m_model->index(QDir::homePath()).parent(); up.isValid(); up = up.parent())
        expand(up);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QString path = selectedPath();
        if (path.isEmpty() || path == m_selected)
            return;
        m_selected = path;
        emit folderChanged(path);
    });
    connect(this, &QTreeView::clicked, this, &ShellTree::folderClicked);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        if (folder != m_scrollWhenLoaded)
            return;
        m_scrollWhenLoaded.clear();
        // The model sorts the new rows right after this signal.
        QTimer::singleShot(0, this, [this] { scrollTo(currentIndex()); });
    });
}

bool ShellTree::selectPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // Relative parts and extra separators are resolved first, so the model gets a plain absolute
    // path to look up.
    const QModelIndex index = m_model->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    setCurrentIndex(index);
    scrollTo(index);
    // A top-level folder has no parent to wait for.
    if (index.parent().isValid())
        m_scrollWhenLoaded = m_model->filePath(index.parent());
    // Success is judged by the selection that results, not only by the index having been found.
    return selectedPath() == m_model->filePath(index);
}

QString ShellTree::selectedPath() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : m_model->filePath(selected.first());
}
