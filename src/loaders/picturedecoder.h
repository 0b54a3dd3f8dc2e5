#pragma once

#include "loaders/imagerequest.h"
#include "loaders/loadedimage.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <list>
#include <optional>

// Decodes pictures on worker threads for the viewer. Only the picture asked for last is
// delivered: a request that is still waiting when another comes is dropped unstarted, and the
// result of one already running is kept for a later visit instead of being shown. Pictures
// decoded ahead (the neighbours in a list) wait in a small cache.
class PictureDecoder : public QObject {
    Q_OBJECT
public:
    // `cacheBytes` bounds the pictures kept for later visits.
    explicit PictureDecoder(QObject* parent = nullptr, qint64 cacheBytes = qint64{512} << 20);
    ~PictureDecoder() override;

    // Asks for a picture. When it was decoded ahead it is returned at once and nothing is
    // emitted; otherwise `decoded` follows unless another request or `dropPending` comes first.
    std::optional<LoadedImage> request(const ImageRequest& request);
    // Decodes a picture ahead, for a later `request`.
    void prefetch(const ImageRequest& request);
    // No picture asked for so far is delivered any more.
    void dropPending();

    bool isPending() const { return m_wanted.has_value(); }

signals:
    void decoded(const ImageRequest& request, const LoadedImage& image);
    // A decode started for a request is over: its picture was delivered through `decoded`, or
    // kept for later or skipped because nobody waited for it any more.
    void decodeEnded(const ImageRequest& request, bool delivered);

private:
    // A request plus the state of its file, so that a changed file is decoded again.
    struct Key {
        ImageRequest request;
        QDateTime modified;
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const ImageRequest& request);
    static bool serves(const Key& cached, const LoadedImage& image, const Key& wanted);

    void start(const Key& key, bool ahead);
    void finished(const Key& key, const std::optional<LoadedImage>& image);
    void remember(const Key& key, const LoadedImage& image);
    bool isWanted(const Key& key) const;
    void setWanted(std::optional<Key> key);

    const qint64 m_cacheBytes;
    QThreadPool m_pool;
    // Read by the workers to skip requests nobody waits for any more.
    mutable QMutex m_wantedLock;
    std::optional<Key> m_wanted;
    QList<Key> m_running;
    std::list<std::pair<Key, LoadedImage>> m_cache; // most recent first
};
