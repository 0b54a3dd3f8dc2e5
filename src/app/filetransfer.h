#pragma once

#include <QStringList>

class QWidget;

// Copy To and Move To of many or large files: the files are copied or moved into target one
// by one on a worker thread, never replacing anything there. The window takes no input
// meanwhile; once the work has taken half a second a progress dialog shows files, bytes and
// the time left, and its Cancel stops at once: the copy in progress leaves nothing behind,
// what is done stays.
struct FileTransferOutcome {
    int done = 0;
    QStringList failed; // sources that could not be copied or moved, in order
    bool cancelled = false;
};

FileTransferOutcome runFileTransfer(QWidget* window, const QStringList& paths,
                                    const QString& target, bool move);
