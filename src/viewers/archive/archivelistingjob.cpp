/*
 * Runs one archive listing on its own thread pool and passes the entries to the owning thread
 * through a mutex-guarded buffer that a 25 ms timer drains. The worker appends each entry as it is
 * read, then stores the outcome and sets done. drain swaps the buffer out under the lock, emits it
 * as one batch and, once it sees done, stops the timer and emits finished. Cancelling sets the
 * flag the listing polls and stops the timer, so drain is not called again after a cancel.
 */
#include "viewers/archive/archivelistingjob.h"

#include "core/archive/archivelisting.h"
#include "core/archive/uudecode.h"
#include "loaders/localpath.h"

#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <cerrno>

Q_GLOBAL_STATIC(QThreadPool, listingPool)

struct ArchiveListingJob::Shared {
    // Read by the worker without taking the lock; written by cancel on the owning thread.
    std::atomic<bool> cancelled = false;
    QMutex lock;
    std::vector<lumetra::ArchiveEntry> pending;
    // Set together with outcome after the last entry is pushed, so the drain that first sees done
    // swaps out the last entries in the same locked step, and finished always follows the final
    // entriesRead.
    bool done = false;
    ArchiveListingOutcome outcome;
};

QThreadPool& ArchiveListingJob::pool() {
    return *listingPool;
}

ArchiveListingJob::ArchiveListingJob(const QString& archive, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    // The worker holds the shared state, not the job, so a job deleted early is no danger.
    pool().start([shared = m_shared, path = localPath(archive)] {
        const auto cancelled = [&] { return shared->cancelled.load(); };
        const lumetra::ArchiveListing listing = lumetra::listArchive(
            path,
            [&](const lumetra::ArchiveEntry& entry) {
                QMutexLocker lock(&shared->lock);
                shared->pending.push_back(entry);
            },
            cancelled);
        ArchiveListingOutcome outcome;
        outcome.type = listing.type;
        // A cancelled listing ends with ECANCELED, which leaves error empty, so stopping a listing
        // shows no message.
        if (listing.error && listing.error->code != ECANCELED)
            outcome.error = QString::fromStdString(listing.error->message);
        // The encoded name is looked up only for a UU file whose listing was not cancelled.
        if (listing.type == lumetra::ArchiveType::Uue && !cancelled())
            outcome.uuName = lumetra::uuEncodedName(path);
        QMutexLocker lock(&shared->lock);
        shared->outcome = std::move(outcome);
        shared->done = true;
    });
    // At most one batch every 25 ms, so a long listing arrives in a few large inserts rather than
    // one signal per entry.
    m_drain.setInterval(25);
    connect(&m_drain, &QTimer::timeout, this, &ArchiveListingJob::drain);
    m_drain.start();
}

ArchiveListingJob::~ArchiveListingJob() {
    cancel();
}

void ArchiveListingJob::cancel() {
    m_shared->cancelled = true;
    m_drain.stop();
}

void ArchiveListingJob::drain() {
    // Swapping under the lock leaves the worker an empty vector to fill, and the signals are
    // emitted outside the lock, so slots never hold up the worker.
    std::vector<lumetra::ArchiveEntry> batch;
    bool done = false;
    ArchiveListingOutcome outcome;
    {
        QMutexLocker lock(&m_shared->lock);
        batch.swap(m_shared->pending);
        done = m_shared->done;
        if (done)
            outcome = m_shared->outcome;
    }
    if (!batch.empty())
        emit entriesRead(batch);
    if (done) {
        m_drain.stop();
        emit finished(outcome);
    }
}
