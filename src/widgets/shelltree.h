#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;

// The folder tree: every folder from the root down, read lazily as branches open.
class ShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit ShellTree(QWidget* parent = nullptr);

    // Selects the folder, opening the branches above it and scrolling it into view. False, with
    // the selection left as it was, when path is not a folder the tree can show.
    bool selectPath(const QString& path);
    // Empty when nothing is selected.
    QString selectedPath() const;

signals:
    // The selected folder changed, by the user or by selectPath.
    void folderChanged(const QString& path);
    // The user clicked an item.
    void folderClicked();

private:
    QFileSystemModel* m_model;
    QString m_selected;
    // The parent of a newly selected folder may still be loading: its rows are sorted once
    // loaded, which moves the selection out of view.
    QString m_scrollWhenLoaded;
};
