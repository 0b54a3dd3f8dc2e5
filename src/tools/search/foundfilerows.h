#pragma once

#include "core/search/foundfile.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QTimer>
#include <deque>
#include <vector>

class FileRowList;
class QTreeWidgetItem;

// Feeds the files a search finds into "Found Files" a slice at a time, so that a search that
// finds 50,000 files in a moment never holds the window up while their rows are made.
class FoundFileRows : public QObject {
    Q_OBJECT
public:
    explicit FoundFileRows(FileRowList* list, QObject* parent = nullptr);

    void append(std::vector<lumetra::FoundFile>&& files);
    bool idle() const { return m_waiting.empty(); }
    // Forgets the rows not yet made.
    void clear();

signals:
    // Every file given has its row.
    void drained();

private:
    QTreeWidgetItem* rowOf(const lumetra::FoundFile& file);
    void addSlice();

    FileRowList* m_list;
    std::deque<lumetra::FoundFile> m_waiting;
    QHash<QString, QIcon> m_icons; // by type name
    QTimer m_slice;
};
