#pragma once

#include <QObject>
#include <QString>
#include <thread>

// What lies below a folder, the folder itself not counted.
struct FolderTally {
    qint64 bytes = 0;      // of regular files only: a link's or a device's size is no content
    qint64 files = 0;      // every entry that is not a folder, links included
    qint64 folders = 0;    // also those that could not be read or are on another file system
    qint64 unreadable = 0; // folders whose entries could not be listed
};

// Adds up the sizes of everything below a folder on a thread of its own. Links to folders are
// not followed, folders on another file system are counted but not entered, and folders that
// cannot be read are skipped. The signals are emitted on the counting thread, so receivers
// connect with a queued (or automatic) connection.
class FolderSizeCounter : public QObject {
    Q_OBJECT
public:
    explicit FolderSizeCounter(const QString& folder, QObject* parent = nullptr);
    // Stops the count and waits for the thread, which stops before its next entry.
    ~FolderSizeCounter() override;

    // Starts the count; once only.
    void start();
    // Asks the count to stop; finished follows with complete false unless it was done already.
    void cancel();

signals:
    // Once the folder itself has been read, then at most every tenth of a second.
    void progressed(const FolderTally& soFar);
    void finished(const FolderTally& total, bool complete);

private:
    void count(const std::stop_token& stop);

    QString m_folder;
    std::jthread m_worker;
};
