#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/archivetype.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

// Reads an archive's directory on a worker thread and hands the entries over in batches on
// this thread, so that the first rows show while a long listing goes on. Deleting the job
// drops what is still to come.
class ArchiveListingJob : public QObject {
    Q_OBJECT
public:
    explicit ArchiveListingJob(const QString& archive, QObject* parent = nullptr);
    bool isRunning() const { return m_drain.isActive(); }

signals:
    void entriesRead(const std::vector<lumetra::ArchiveEntry>& batch);
    void finished(lumetra::ArchiveType type);

private:
    struct Shared;
    void drain();

    std::shared_ptr<Shared> m_shared;
    QTimer m_drain;
};
