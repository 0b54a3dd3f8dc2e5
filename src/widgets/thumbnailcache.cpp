/*
 * Reads and writes the shared freedesktop thumbnail cache on disk. Every path starts from the URI:
 * uriOf percent-encodes the path's bytes, fileNameOf hashes that URI, and thumbnailPath or
 * failurePath places the file under the root. find and hasFailure read a PNG and accept it only
 * when its stored URI and time texts match. store and storeFailure write those texts into an image
 * and pass it to writeAtomically, which creates the folders and renames a temporary file into
 * place.
 */
#include "widgets/thumbnailcache.h"

#include "loaders/localpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const UriKey = "Thumb::URI";
const char* const MTimeKey = "Thumb::MTime";

const char* folderOf(ThumbnailCache::Flavor flavor) {
    return flavor == ThumbnailCache::Large ? "large" : "normal";
}

// Creates the folder and the missing folders above it, private to the user as the cache's
// readers expect; folders that exist are left as they are.
bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    // ENOENT means a folder above is missing: that parent is made recursively and this folder is
    // tried again. Any other error gives up.
    if (errno != ENOENT)
        return false;
    const auto slash = path.find_last_of('/');
    // The recursion stops at the first component; a slash at 0 means the root, which is never
    // created.
    if (slash == std::string::npos || slash == 0 || !makeFolder(path.substr(0, slash)))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool matches(const QImage& image, const QByteArray& uri, qint64 mtime) {
    bool ok = false;
    // The time is stored as decimal text; text that is missing or not a number fails, and the file
    // is treated as stale.
    const qint64 stored = image.text(MTimeKey).trimmed().toLongLong(&ok);
    // The URI is compared as Latin-1 bytes, matching the fromLatin1 conversion that store writes
    // it with.
    return ok && stored == mtime && image.text(UriKey).toLatin1() == uri;
}

QImage readPng(const QString& path) {
    QFile file;
    // A file that cannot be opened gives a null image, which the callers read as "not cached".
    if (!openLocalFile(path, file))
        return {};
    // The format is fixed to PNG, not guessed from the content.
    QImageReader reader(&file, "png");
    return reader.read();
}

// Written under a temporary name (mode 0600, as mkstemp creates it) and renamed into place.
bool writeAtomically(const QString& path, const QImage& image) {
    const std::string target = localPath(path).native();
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos || !makeFolder(target.substr(0, slash)))
        return false;
    // The temporary file sits in the target's folder, so the rename stays on one file system and
    // replaces the target in one step.
    std::string temporary = target.substr(0, slash + 1) + ".lumetra-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = false;
    {
        QFile file;
        // On success the QFile owns the descriptor and closes it when the block ends; otherwise
        // the descriptor is closed by hand.
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            QImageWriter writer(&file, "png");
            writer.setQuality(80); // zlib level 1: thumbnails are small, speed matters more
            // flush pushes the buffered bytes to the descriptor before the rename exposes the
            // file.
            written = writer.write(image) && file.flush();
        } else {
            ::close(fd);
        }
    }
    // When the write or the rename fails, the temporary file is removed, so partial files do not
    // pile up in the cache folder.
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

ThumbnailCache::ThumbnailCache(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString ThumbnailCache::defaultRoot() {
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    // The standard ignores a relative setting.
    if (cacheHome.startsWith('/'))
        return fromLocalPath(cacheHome.toStdString()) + QStringLiteral("/thumbnails");
    // This path is used when XDG_CACHE_HOME is unset, relative or empty.
    return fromLocalPath(qgetenv("HOME").toStdString()) + QStringLiteral("/.cache/thumbnails");
}

QByteArray ThumbnailCache::uriOf(const QString& path) {
    const std::filesystem::path bytes = localPath(path);
    // What QUrl leaves as it is in a path besides the unreserved characters.
    return "file://" +
           QByteArray::fromStdString(bytes.native()).toPercentEncoding("/!$&'()*+,;=:@[]");
}

QString ThumbnailCache::fileNameOf(const QByteArray& uri) {
    // The hex of the 16-byte digest is 32 characters, so every file name has the same length.
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString ThumbnailCache::thumbnailPath(const QByteArray& uri, Flavor flavor) const {
    return m_root + u'/' + QLatin1String(folderOf(flavor)) + u'/' + fileNameOf(uri);
}

QString ThumbnailCache::failurePath(const QByteArray& uri) const {
    return m_root + QStringLiteral("/fail/lumetra-" LUMETRA_VERSION "/") + fileNameOf(uri);
}

bool ThumbnailCache::holds(const QString& path) const {
    // The trailing slash keeps a sibling such as the root followed by "-old" from counting as
    // inside.
    return path.startsWith(m_root + u'/') || path == m_root;
}

QImage ThumbnailCache::find(const QByteArray& uri, qint64 mtime, Flavor flavor) const {
    QImage image = readPng(thumbnailPath(uri, flavor));
    // A stale or foreign file is reported as missing, so the caller makes a new thumbnail, and
    // storing it overwrites the old one.
    return !image.isNull() && matches(image, uri, mtime) ? image : QImage();
}

bool ThumbnailCache::hasFailure(const QByteArray& uri, qint64 mtime) const {
    const QImage marker = readPng(failurePath(uri));
    return !marker.isNull() && matches(marker, uri, mtime);
}

bool ThumbnailCache::store(const QByteArray& uri, qint64 mtime, qint64 fileSize, QSize original,
                           const QImage& thumbnail, Flavor flavor) const {
    // Works on a copy; setting the texts does not change the caller's image.
    QImage image = thumbnail;
    image.setText(UriKey, QString::fromLatin1(uri));
    image.setText(MTimeKey, QString::number(mtime));
    image.setText("Thumb::Size", QString::number(fileSize));
    // The picture's dimensions are written only when they are known.
    if (original.isValid()) {
        image.setText("Thumb::Image::Width", QString::number(original.width()));
        image.setText("Thumb::Image::Height", QString::number(original.height()));
    }
    image.setText("Software", QStringLiteral("Lumetra " LUMETRA_VERSION));
    return writeAtomically(thumbnailPath(uri, flavor), image);
}

bool ThumbnailCache::storeFailure(const QByteArray& uri, qint64 mtime) const {
    // A 1 × 1 transparent image serves as the marker; only its texts are read back.
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    marker.setText(UriKey, QString::fromLatin1(uri));
    marker.setText(MTimeKey, QString::number(mtime));
    marker.setText("Software", QStringLiteral("Lumetra " LUMETRA_VERSION));
    return writeAtomically(failurePath(uri), marker);
}
