#include "widgets/fileclipboard.h"

#include "loaders/localpath.h"

#include <QByteArrayList>
#include <QMimeData>
#include <QSysInfo>
#include <optional>

namespace {

const QString GnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString UriListFormat = QStringLiteral("text/uri-list");
const QString KdeCutFormat = QStringLiteral("application/x-kde-cutselection");

// A file: URI of the path's bytes; every byte but the unreserved ones and '/' is escaped, so a
// name that is not UTF-8 keeps its bytes.
QByteArray fileUri(const QString& path) {
    const QByteArray bytes = QByteArray::fromStdString(localPath(path).native());
    return "file://" + bytes.toPercentEncoding("/");
}

// The path of a file: URI on this machine, or nothing for another scheme or host.
std::optional<QString> localFile(QByteArray uri) {
    if (!uri.toLower().startsWith("file:"))
        return std::nullopt;
    uri.remove(0, 5);
    if (uri.startsWith("//")) {
        const qsizetype pathStart = uri.indexOf('/', 2);
        const QByteArray host = uri.mid(2, pathStart < 0 ? -1 : pathStart - 2);
        if (!host.isEmpty() && host != "localhost" && host != QSysInfo::machineHostName().toUtf8())
            return std::nullopt;
        uri.remove(0, pathStart < 0 ? uri.size() : pathStart);
    }
    if (!uri.startsWith('/'))
        return std::nullopt;
    return fromLocalPath(QByteArray::fromPercentEncoding(uri).toStdString());
}

// The lines with their CR gone, blank lines and URI list comments skipped.
QByteArrayList contentLines(const QByteArray& text) {
    QByteArrayList lines;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(line);
    }
    return lines;
}

QStringList localFiles(const QByteArrayList& uris) {
    QStringList paths;
    for (const QByteArray& uri : uris) {
        if (const std::optional<QString> path = localFile(uri))
            paths.append(*path);
    }
    return paths;
}

// GNOME's format: "copy" or "cut", then a URI a line.
std::optional<ClipboardFiles> gnomeFiles(const QMimeData& data) {
    QByteArrayList lines = contentLines(data.data(GnomeFormat));
    if (lines.isEmpty() || (lines.first() != "copy" && lines.first() != "cut"))
        return std::nullopt;
    const bool cut = lines.takeFirst() == "cut";
    return ClipboardFiles{localFiles(lines), cut};
}

} // namespace

QMimeData* fileClipboardData(const QStringList& paths, bool cut) {
    QByteArrayList uris;
    QByteArray uriList;
    QStringList readable;
    for (const QString& path : paths) {
        uris.append(fileUri(path));
        uriList += uris.last() + "\r\n";
        readable.append(readablePath(path));
    }
    auto* data = new QMimeData;
    data->setData(UriListFormat, uriList);
    data->setData(GnomeFormat, QByteArray(cut ? "cut" : "copy") + '\n' + uris.join('\n'));
    if (cut)
        data->setData(KdeCutFormat, "1");
    data->setText(readable.join('\n'));
    return data;
}

ClipboardFiles filesOnClipboard(const QMimeData* data) {
    if (data == nullptr)
        return {};
    ClipboardFiles files;
    if (std::optional<ClipboardFiles> gnome = gnomeFiles(*data))
        files = std::move(*gnome);
    else
        files = {localFiles(contentLines(data->data(UriListFormat))),
                 data->data(KdeCutFormat).startsWith('1')};
    return files.paths.isEmpty() ? ClipboardFiles{} : files;
}
