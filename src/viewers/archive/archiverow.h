#pragma once

#include "core/archive/archiveentry.h"

#include <QTreeWidgetItem>

// One entry of an archive as a row of the archive list, in its thirteen columns.
class ArchiveRow : public QTreeWidgetItem {
public:
    enum Column {
        Filename,
        FileType,
        Packed,
        Unpacked,
        Ratio,
        Folder,
        DateTime,
        Attr,
        Crc,
        FileOffset,
        Encrypted,
        FileComment,
        Method,
        ColumnCount
    };

    ArchiveRow(const lumetra::ArchiveEntry& entry, const QString& typeName);

    // The entry's full name in the archive, as extraction asks for it.
    QString entryPath() const { return data(Filename, Qt::UserRole).toString(); }

    bool operator<(const QTreeWidgetItem& other) const override;
};

// The sort order of two rows by one column, as the column's kind of value compares: negative
// when the first comes first; dates by the entries' times. Values that cannot be read as their
// kind (and rows without a time) compare equal.
int CompareArchiveRows(const QTreeWidgetItem& row1, const QTreeWidgetItem& row2, int column);

// The captions of the thirteen columns.
QStringList archiveColumnCaptions();
