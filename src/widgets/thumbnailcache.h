#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The thumbnail cache that desktop file managers share ($XDG_CACHE_HOME/thumbnails): PNG files
// named by the MD5 of the file's URI, in "normal" (128 pixels) or "large" (256 pixels), each
// telling the URI and modification time it was made from. A thumbnail whose URI or time does not
// match is stale. Pictures that cannot be decoded are remembered under "fail/", so that they are
// not decoded again until they change. All members are safe to call from any thread.
class ThumbnailCache {
public:
    enum Flavor { Normal, Large };

    // The cache under `root`; the default is the user's cache.
    explicit ThumbnailCache(QString root = defaultRoot());

    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when it is not set.
    static QString defaultRoot();
    static int pixels(Flavor flavor) { return flavor == Large ? 256 : 128; }
    // The smallest flavor whose thumbnails cover a square of that many device pixels.
    static Flavor flavorFor(int pixels) { return pixels <= 128 ? Normal : Large; }

    // "file://" and the path's bytes, percent-encoded as QUrl::fromLocalFile encodes UTF-8
    // names; a name that is not UTF-8 is encoded byte by byte.
    static QByteArray uriOf(const QString& path);
    // The MD5 of the URI in hex and ".png".
    static QString fileNameOf(const QByteArray& uri);

    QString root() const { return m_root; }
    QString thumbnailPath(const QByteArray& uri, Flavor flavor) const;
    QString failurePath(const QByteArray& uri) const;
    // Whether the file lies in the cache itself, whose pictures are never thumbnailed.
    bool holds(const QString& path) const;

    // The stored thumbnail of the file of that URI and modification time (seconds), whoever
    // made it; null when there is none or it is stale.
    QImage find(const QByteArray& uri, qint64 mtime, Flavor flavor) const;
    // Whether an attempt on that version of the file has failed before.
    bool hasFailure(const QByteArray& uri, qint64 mtime) const;

    // Writes the thumbnail of a file of `fileSize` bytes whose picture is `original` large.
    // Written to a private temporary file beside it, then renamed, so that a reader never
    // sees half a file. False when the cache cannot be written.
    bool store(const QByteArray& uri, qint64 mtime, qint64 fileSize, QSize original,
               const QImage& thumbnail, Flavor flavor) const;
    bool storeFailure(const QByteArray& uri, qint64 mtime) const;

private:
    QString m_root;
};
