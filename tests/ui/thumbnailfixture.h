#pragma once

// Shared by the thumbnail tests: a private thumbnail cache, the shipped file-type table, pictures
// drawn by Qt or ImageMagick, file times, and Pillow's reading of a cache entry.
#include "core/config/linefile.h"
#include "core/dispatch/filetypetable.h"
#include "loaders/localpath.h"
#include "pillowreference.h"
#include "temporaryfolder.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace thumbnailfixture {

// XDG_CACHE_HOME points into a temporary folder while the object lives.
class PrivateCacheHome {
public:
    PrivateCacheHome()
        : m_old(qgetenv("XDG_CACHE_HOME")), m_hadOld(qEnvironmentVariableIsSet("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", m_dir.path().toLocal8Bit());
    }
    ~PrivateCacheHome() {
        if (m_hadOld)
            qputenv("XDG_CACHE_HOME", m_old);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    QString thumbnails() const { return m_dir.path() + "/thumbnails"; }

private:
    TemporaryFolder m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

inline lumetra::FileTypeTable shippedFileTypes() {
    const auto lines = lumetra::readLineFile(LUMETRA_DATA_DIR "/ini/filetypes.txt");
    EXPECT_TRUE(lines.ok());
    return lines ? lumetra::FileTypeTable(*lines) : lumetra::FileTypeTable();
}

inline bool writePicture(const QString& path, QSize size, QColor color, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, format);
}

inline bool hasConvert() {
    return QProcess::execute("sh", {"-c", "command -v convert >/dev/null"}) == 0;
}

// A picture of one colour in any format ImageMagick writes, chosen by the name's suffix.
inline bool convertPicture(const QString& path, QSize size, const QString& color) {
    return QProcess::execute("convert",
                             {"-size", QString("%1x%2").arg(size.width()).arg(size.height()),
                              "xc:" + color, "-depth", "8", path}) == 0;
}

inline bool setModified(const QString& path, qint64 seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, localPath(path).c_str(), times, 0) == 0;
}

inline qint64 modifiedSeconds(const QString& path) {
    struct stat info;
    return ::stat(localPath(path).c_str(), &info) == 0 ? qint64(info.st_mtim.tv_sec) : -1;
}

// What Pillow reads from a cache entry: its size and text keys, the MD5 name Python's hashlib
// gives its URI, the bytes of the path the URI names, and the permission bits.
struct Entry {
    QSize size;
    QString uri;
    QString mtime;
    QString md5Name;
    QByteArray uriPathHex;
    int mode = 0;
    int folderMode = 0;
};

inline std::optional<Entry> readEntry(const QString& path) {
    const QByteArray out = PillowReference::run(
        "import sys, os, json, hashlib, urllib.parse\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "uri = im.text.get('Thumb::URI', '')\n"
        "print(json.dumps({'w': im.size[0], 'h': im.size[1], 'uri': uri,\n"
        "  'mtime': im.text.get('Thumb::MTime', ''),\n"
        "  'md5': hashlib.md5(uri.encode()).hexdigest() + '.png',\n"
        "  'path': urllib.parse.unquote_to_bytes(uri[len('file://'):]).hex(),\n"
        "  'mode': os.stat(sys.argv[1]).st_mode & 0o777,\n"
        "  'dirmode': os.stat(os.path.dirname(sys.argv[1])).st_mode & 0o777}))\n",
        {path});
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    if (json.isEmpty())
        return std::nullopt;
    return Entry{QSize(json["w"].toInt(), json["h"].toInt()),
                 json["uri"].toString(),
                 json["mtime"].toString(),
                 json["md5"].toString(),
                 json["path"].toString().toLatin1(),
                 json["mode"].toInt(),
                 json["dirmode"].toInt()};
}

inline QByteArray hexOfPath(const QString& path) {
    return QByteArray::fromStdString(localPath(path).native()).toHex();
}

} // namespace thumbnailfixture
