#include "viewers/archive/archivelistingjob.h"

#include "core/archive/archivelisting.h"
#include "loaders/localpath.h"

#include <QMutex>
#include <QThreadPool>

struct ArchiveListingJob::Shared {
    QMutex lock;
    std::vector<lumetra::ArchiveEntry> pending;
    bool done = false;
    lumetra::ArchiveType type = lumetra::ArchiveType::Unknown;
};

ArchiveListingJob::ArchiveListingJob(const QString& archive, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    // The worker holds the shared state, not the job, so a job deleted early is no danger.
    QThreadPool::globalInstance()->start([shared = m_shared, path = localPath(archive)] {
        const lumetra::ArchiveListing listing =
            lumetra::listArchive(path, [&](const lumetra::ArchiveEntry& entry) {
                QMutexLocker lock(&shared->lock);
                shared->pending.push_back(entry);
            });
        QMutexLocker lock(&shared->lock);
        shared->type = listing.type;
        shared->done = true;
    });
    m_drain.setInterval(25);
    connect(&m_drain, &QTimer::timeout, this, &ArchiveListingJob::drain);
    m_drain.start();
}

void ArchiveListingJob::drain() {
    std::vector<lumetra::ArchiveEntry> batch;
    bool done = false;
    lumetra::ArchiveType type = lumetra::ArchiveType::Unknown;
    {
        QMutexLocker lock(&m_shared->lock);
        batch.swap(m_shared->pending);
        done = m_shared->done;
        type = m_shared->type;
    }
    if (!batch.empty())
        emit entriesRead(batch);
    if (done) {
        m_drain.stop();
        emit finished(type);
    }
}
