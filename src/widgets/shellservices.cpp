#include "widgets/shellservices.h"

#include <QDesktopServices>
#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QUrl>

namespace {

// Only the part after the first dot decides the type of most names, so names are looked up by
// that part with a neutral stem: a "CMakeLists.txt" must not make every ".txt" file a CMake file.
QString typeKey(const QString& fileName) {
    const qsizetype dot = fileName.indexOf(u'.');
    return dot <= 0 ? fileName : u'x' + fileName.mid(dot);
}

QMimeType mimeTypeOfName(const QString& fileName) {
    return QMimeDatabase().mimeTypeForFile(typeKey(fileName), QMimeDatabase::MatchExtension);
}

} // namespace

namespace ShellServices {

QString typeName(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("Folder");
    return QMimeDatabase().mimeTypeForFile(info).comment();
}

QString typeNameOfName(const QString& fileName) {
    // Glob matching costs microseconds per name (tens for names without a dot); a folder of
    // 100,000 files repeats a handful of suffixes.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QString key = typeKey(fileName);
    {
        const QMutexLocker lock(&mutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
    }
    const QString name = mimeTypeOfName(fileName).comment();
    const QMutexLocker lock(&mutex);
    if (cache.size() > 4096) // unique suffixes ("photo.0001.jpg") must not grow it forever
        cache.clear();
    cache.insert(key, name);
    return name;
}

QIcon icon(const QFileInfo& info) {
    return QFileIconProvider().icon(info);
}

QIcon iconOfName(const QString& fileName) {
    const QMimeType type = mimeTypeOfName(fileName);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    return icon.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::File) : icon;
}

QIcon folderIcon() {
    return QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
}

bool open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace ShellServices
