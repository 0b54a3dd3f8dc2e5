#pragma once

#include <QString>

// One item of a listed folder as read from the disk.
struct ShellEntry {
    // The columns of the details view, also the keys the list sorts by.
    enum Column { Name, Size, Type, Modified, ColumnCount };

    QString name;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch
    bool isFolder = false;
};
