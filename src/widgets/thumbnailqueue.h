#pragma once

#include "core/dispatch/filetypetable.h"
#include "widgets/thumbnailcache.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>

// Makes the thumbnails of one folder's files on worker threads of its own, one per core: the
// files wanted first (those on screen), then the rest in list order, so that scrolling finds
// them ready. A new folder drops what is left of the old one. The caller's thread only receives
// results; it never waits for a thumbnail.
class ThumbnailQueue : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailQueue(QObject* parent = nullptr);
    // Waits for the thumbnails being made at that moment; what is queued is dropped.
    ~ThumbnailQueue() override;

    // Decides which files are pictures and how they are decoded, as for the image viewer.
    void setFileTypeTable(const lumetra::FileTypeTable& table);
    // Thumbnails come scaled to fit a square of that many device pixels, from the cache
    // flavor that covers it.
    void setPixels(int pixels);
    void setCache(const ThumbnailCache& cache);

    // Starts on these files of the folder in this order, dropping the work of an earlier start.
    void start(const QString& folder, const QStringList& names);
    void stop();
    // These files come next, in this order; replaces the files wanted before. A file already
    // delivered, or not among those of the start, is made again (from the cache, normally).
    void prioritise(const QStringList& names);
    bool isBusy() const { return m_busy; }

    // For tests: runs on the worker thread with the file's path before its thumbnail is made.
    static void setJobHook(std::function<void(const QString&)> hook);

signals:
    // A null image: the file keeps its type icon. `modified` is the file's time the thumbnail
    // shows, in milliseconds, or -1 for a file that is no picture at all; `wanted` tells a
    // file asked for through prioritise.
    void thumbnailReady(const QString& folder, const QString& name, qint64 modified,
                        const QImage& image, bool wanted);
    // Every file of the folder has been seen to.
    void finished();

private:
    struct Batch;

    void startWorkers(const std::shared_ptr<Batch>& batch, int count);
    void work(const std::shared_ptr<Batch>& batch);

    QThreadPool m_pool;
    std::shared_ptr<const lumetra::FileTypeTable> m_table;
    std::shared_ptr<const ThumbnailCache> m_cache;
    int m_pixels = 128;
    std::shared_ptr<Batch> m_batch;
    bool m_busy = false;
};
