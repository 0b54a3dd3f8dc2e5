#include "widgets/thumbnailqueue.h"

#include "widgets/thumbnailmaker.h"

#include <QHash>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

namespace {

std::function<void(const QString&)>& jobHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

// The files of one start, shared by its workers.
struct ThumbnailQueue::Batch {
    // Done: the result is on its way to the receiver; Delivered: it has been handed over, so a
    // file asked for again was lost there and is made again.
    enum State : char { Waiting, Running, Done, Delivered };

    QString folder;
    std::shared_ptr<const lumetra::FileTypeTable> table;
    std::shared_ptr<const ThumbnailCache> cache;
    int pixels = 0;
    std::atomic<bool> cancelled{false};

    QMutex lock; // guards the members below
    QStringList names;
    QHash<QString, int> indexOf;
    std::vector<State> states;
    std::deque<int> wanted;
    qsizetype next = 0;
    int workers = 0;

    QString path(const QString& name) const {
        return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    }

    // A file not listed at the start (one that was shown already) joins the batch.
    int jobOf(const QString& name) {
        const auto found = indexOf.constFind(name);
        if (found != indexOf.constEnd())
            return *found;
        const int job = int(names.size());
        names.append(name);
        indexOf.insert(name, job);
        states.push_back(Delivered);
        return job;
    }

    // The next file to make, wanted ones first; -1 when none is left.
    int take(bool& isWanted) {
        while (!wanted.empty()) {
            const int job = wanted.front();
            wanted.pop_front();
            if (states[job] == Waiting) {
                states[job] = Running;
                isWanted = true;
                return job;
            }
        }
        while (next < names.size()) {
            const int job = int(next++);
            if (states[job] == Waiting) {
                states[job] = Running;
                isWanted = false;
                return job;
            }
        }
        return -1;
    }
};

ThumbnailQueue::ThumbnailQueue(QObject* parent)
    : QObject(parent), m_table(std::make_shared<lumetra::FileTypeTable>()),
      m_cache(std::make_shared<ThumbnailCache>()) {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

ThumbnailQueue::~ThumbnailQueue() {
    stop();
    // The workers post to this object; none may still be on its way.
    m_pool.waitForDone();
}

void ThumbnailQueue::setFileTypeTable(const lumetra::FileTypeTable& table) {
    m_table = std::make_shared<lumetra::FileTypeTable>(table);
}

void ThumbnailQueue::setPixels(int pixels) {
    m_pixels = std::max(pixels, 1);
}

void ThumbnailQueue::setCache(const ThumbnailCache& cache) {
    m_cache = std::make_shared<ThumbnailCache>(cache);
}

void ThumbnailQueue::setJobHook(std::function<void(const QString&)> hook) {
    jobHook() = std::move(hook);
}

void ThumbnailQueue::start(const QString& folder, const QStringList& names) {
    stop();
    auto batch = std::make_shared<Batch>();
    batch->folder = folder;
    batch->names = names;
    batch->indexOf.reserve(names.size());
    for (int index = 0; index < names.size(); ++index)
        batch->indexOf.insert(names.at(index), index);
    batch->table = m_table;
    batch->cache = m_cache;
    batch->pixels = m_pixels;
    batch->states.assign(std::size_t(names.size()), Batch::Waiting);
    m_batch = batch;
    const int workers = int(std::min<qsizetype>(m_pool.maxThreadCount(), names.size()));
    batch->workers = workers;
    m_busy = true;
    if (workers == 0) {
        QMetaObject::invokeMethod(
            this,
            [this, batch] {
                if (batch == m_batch) {
                    m_busy = false;
                    emit finished();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    startWorkers(batch, workers);
}

void ThumbnailQueue::stop() {
    if (m_batch)
        m_batch->cancelled = true;
    m_batch.reset();
    // Workers not started yet belong to the batch just dropped.
    m_pool.clear();
    m_busy = false;
}

void ThumbnailQueue::prioritise(const QStringList& names) {
    if (!m_batch)
        return;
    Batch& batch = *m_batch;
    int added = 0;
    {
        QMutexLocker lock(&batch.lock);
        batch.wanted.clear();
        for (const QString& name : names) {
            const int job = batch.jobOf(name);
            if (batch.states[job] == Batch::Delivered)
                batch.states[job] = Batch::Waiting;
            if (batch.states[job] == Batch::Waiting)
                batch.wanted.push_back(job);
        }
        // Workers run until nothing is left; only a batch that has run dry needs new ones.
        const int idle = m_pool.maxThreadCount() - batch.workers;
        added = int(std::min<qsizetype>(idle, qsizetype(batch.wanted.size())));
        batch.workers += added;
    }
    if (added > 0) {
        m_busy = true;
        startWorkers(m_batch, added);
    }
}

void ThumbnailQueue::startWorkers(const std::shared_ptr<Batch>& batch, int count) {
    for (int worker = 0; worker < count; ++worker)
        m_pool.start([this, batch] { work(batch); });
}

void ThumbnailQueue::work(const std::shared_ptr<Batch>& batch) {
    const ThumbnailCache::Flavor flavor = ThumbnailCache::flavorFor(batch->pixels);
    for (;;) {
        bool wanted = false;
        int job = -1;
        QString name;
        {
            QMutexLocker lock(&batch->lock);
            if (!batch->cancelled)
                job = batch->take(wanted);
            if (job < 0) {
                const bool last = --batch->workers == 0;
                lock.unlock();
                if (last && !batch->cancelled) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, batch] {
                            if (batch != m_batch)
                                return;
                            QMutexLocker lock(&batch->lock);
                            // New work may have been asked for meanwhile.
                            if (batch->workers == 0) {
                                lock.unlock();
                                m_busy = false;
                                emit finished();
                            }
                        },
                        Qt::QueuedConnection);
                }
                return;
            }
            name = batch->names.at(job);
        }
        const QString path = batch->path(name);
        if (const auto& hook = jobHook())
            hook(path);
        const ThumbnailMaker::Thumbnail made =
            ThumbnailMaker::make(path, *batch->table, *batch->cache, flavor);
        const QImage image = ThumbnailMaker::fitted(made.image, batch->pixels);
        {
            QMutexLocker lock(&batch->lock);
            batch->states[job] = Batch::Done;
        }
        QMetaObject::invokeMethod(
            this,
            [this, batch, job, name, modified = made.modified, image, wanted] {
                {
                    QMutexLocker lock(&batch->lock);
                    batch->states[job] = Batch::Delivered;
                }
                emit thumbnailReady(batch->folder, name, modified, image, wanted);
            },
            Qt::QueuedConnection);
    }
}
