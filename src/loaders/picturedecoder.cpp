/*
 * Runs picture decodes on a two-thread pool and hands the results back on the decoder's own
 * thread. request first searches a small cache, most recent first, using serves to accept a
 * picture decoded for another box. On a miss it marks the key as wanted and starts a decode unless
 * one is already running. Each worker checks the wanted key under a mutex before decoding, then
 * queues finished onto the object's thread. finished caches good results and emits decoded only
 * while that key is still wanted. m_wanted is the one piece of state shared with the workers.
 */
#include "loaders/picturedecoder.h"

#include "loaders/fitting.h"
#include "loaders/imageloaders.h"

#include <QFileInfo>

namespace {

// Enough to step back and forth between neighbours without decoding again.
constexpr int cachedPictures = 4;

} // namespace

// Combines the path, loader, page, format, fit box and preview flag. Requests that differ only in
// their box therefore hash apart.
size_t qHash(const ImageRequest& request, size_t seed) {
    return qHashMulti(seed, request.path, int(request.loader), request.page, request.format,
                      request.fitSize.width(), request.fitSize.height(), request.preview);
}

PictureDecoder::PictureDecoder(QObject* parent, qint64 cacheBytes)
    : QObject(parent), m_cacheBytes(cacheBytes) {
    // One picture decodes while the next is read ahead.
    m_pool.setMaxThreadCount(2);
}

PictureDecoder::~PictureDecoder() {
    // Clearing the wanted key first makes workers that have not begun skip decoding. clear then
    // drops queued tasks, and waitForDone blocks until running ones return, all before the object
    // goes away.
    setWanted(std::nullopt);
    m_pool.clear();
    m_pool.waitForDone();
}

PictureDecoder::Key PictureDecoder::keyOf(const ImageRequest& request) {
    const QFileInfo info(request.path);
    // The modification time and size join the request, so a file changed on disk misses both the
    // cache and the running list.
    return {request, info.lastModified(), info.size()};
}

// A picture decoded for another box still serves when it has the pixels the new box needs.
bool PictureDecoder::serves(const Key& cached, const LoadedImage& image, const Key& wanted) {
    if (cached == wanted)
        return true;
    // Everything but the box and the preview flag must match exactly: the path, loader, page,
    // format and file state.
    Key sameBox = cached;
    sameBox.request.fitSize = wanted.request.fitSize;
    sameBox.request.preview = wanted.request.preview;
    if (!(sameBox == wanted))
        return false;
    // A full-size picture serves any box.
    if (!image.isReduced())
        return true;
    // A reduced picture never serves a request with an empty fit box.
    if (wanted.request.fitSize.isEmpty())
        return false;
    const QSize needed = fittedSize(image.fullSize, wanted.request.fitSize);
    // Example: a 4000 x 3000 picture decoded to 1000 x 750 serves a box that needs 800 x 600, but
    // not one that needs 1600 x 1200.
    return image.image.width() >= needed.width() && image.image.height() >= needed.height();
}

std::optional<LoadedImage> PictureDecoder::request(const ImageRequest& request) {
    const Key key = keyOf(request);
    for (auto entry = m_cache.begin(); entry != m_cache.end(); ++entry) {
        if (serves(entry->first, entry->second, key)) {
            // A hit moves to the front, so remember evicts the least recently used entries first.
            // The pending wanted key is cleared, so no earlier decode gets delivered.
            m_cache.splice(m_cache.begin(), m_cache, entry);
            setWanted(std::nullopt);
            return m_cache.front().second;
        }
    }
    setWanted(key);
    // A decode already running for this key, from prefetch or an earlier request, is reused.
    // Marking the key as wanted is enough for finished to deliver it.
    if (!m_running.contains(key))
        start(key, false);
    return std::nullopt;
}

void PictureDecoder::prefetch(const ImageRequest& request) {
    const Key key = keyOf(request);
    // prefetch never touches the wanted key, so it cannot displace the picture the viewer is
    // waiting for.
    if (m_running.contains(key))
        return;
    for (const auto& entry : m_cache) {
        if (serves(entry.first, entry.second, key))
            return;
    }
    start(key, true);
}

void PictureDecoder::dropPending() {
    setWanted(std::nullopt);
}

void PictureDecoder::start(const Key& key, bool ahead) {
    m_running.append(key);
    m_pool.start([this, key, ahead] {
        std::optional<LoadedImage> image;
        // Work started by request is skipped if it stopped being wanted before a thread picked it
        // up. The empty result tells finished it was skipped. Prefetches always decode.
        if (ahead || isWanted(key))
            image = loadImage(key.request);
        // The result crosses back through a queued call, so finished, the cache and the signals
        // all run on the decoder's thread.
        QMetaObject::invokeMethod(
            this, [this, key, image] { finished(key, image); }, Qt::QueuedConnection);
    });
}

void PictureDecoder::finished(const Key& key, const std::optional<LoadedImage>& image) {
    m_running.removeOne(key);
    if (!image) {
        // Skipped unstarted; asked for again meanwhile, it has to be decoded after all.
        if (isWanted(key))
            start(key, false);
        else
            emit decodeEnded(key.request, false);
        return;
    }
    // Failed decodes are delivered but never cached, so a later request tries again.
    if (image->ok())
        remember(key, *image);
    const bool delivered = isWanted(key);
    if (delivered) {
        // The wanted key is cleared before emitting, so a slot connected to decoded that makes a
        // new request starts fresh.
        setWanted(std::nullopt);
        emit decoded(key.request, *image);
    }
    emit decodeEnded(key.request, delivered);
}

// A picture larger than the whole cache is not kept: it would hold its memory after the viewer
// has let it go.
void PictureDecoder::remember(const Key& key, const LoadedImage& image) {
    // Example: with the default 512 MiB, a 300 MiB picture is kept. When a second 300 MiB picture
    // arrives, the running total passes 512 MiB at the older one, which is then erased.
    if (image.image.sizeInBytes() + image.fitted.sizeInBytes() > m_cacheBytes)
        return;
    m_cache.emplace_front(key, image);
    qint64 bytes = 0;
    int count = 0;
    // Totals run from the newest entry. Everything from the first entry that passes four pictures
    // or the byte budget onward is erased, since the total only grows.
    for (auto entry = m_cache.begin(); entry != m_cache.end();) {
        bytes += entry->second.image.sizeInBytes() + entry->second.fitted.sizeInBytes();
        if (++count > cachedPictures || bytes > m_cacheBytes)
            entry = m_cache.erase(entry);
        else
            ++entry;
    }
}

bool PictureDecoder::isWanted(const Key& key) const {
    // The lock is needed because workers read m_wanted from pool threads.
    QMutexLocker lock(&m_wantedLock);
    return m_wanted && *m_wanted == key;
}

void PictureDecoder::setWanted(std::optional<Key> key) {
    QMutexLocker lock(&m_wantedLock);
    m_wanted = std::move(key);
}
