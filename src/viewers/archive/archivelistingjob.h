#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/archivetype.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class QThreadPool;

// How a listing ended.
struct ArchiveListingOutcome {
    lumetra::ArchiveType type = lumetra::ArchiveType::Unknown;
    QString error;      // why the listing is empty or stops early; empty when it is whole
    std::string uuName; // a UU file's first encoded file, as decoding would name it
};

// Reads an archive's directory on a worker thread and hands the entries over in batches on
// this thread, so that the first rows show while a long listing goes on. Cancelling (or
// deleting) the job stops the worker at its next entry and kills a listing program it runs.
class ArchiveListingJob : public QObject {
    Q_OBJECT
public:
    explicit ArchiveListingJob(const QString& archive, QObject* parent = nullptr);
    ~ArchiveListingJob() override;

    bool isRunning() const { return m_drain.isActive(); }
    void cancel();

    // The threads listings (and UU decoding) run on, apart from the global pool that
    // extractions use, so that neither waits behind the other.
    static QThreadPool& pool();

signals:
    void entriesRead(const std::vector<lumetra::ArchiveEntry>& batch);
    void finished(const ArchiveListingOutcome& outcome);

private:
    struct Shared;
    void drain();

    std::shared_ptr<Shared> m_shared;
    QTimer m_drain;
};
