#pragma once

#include <QStringList>

class QMimeData;

// Files on the desktop clipboard in the formats other file managers read and write: GNOME's
// (Nautilus, Thunar and GTK programs), the URI list with KDE's cut marker (Dolphin), and the
// paths as text for everything else. Paths are those of fromLocalPath(): names are bytes.

// The clipboard data for the files; cut marks them to be moved by the paste, not copied.
QMimeData* fileClipboardData(const QStringList& paths, bool cut);

struct ClipboardFiles {
    QStringList paths;
    bool cut = false;
};

// The local files on the clipboard, GNOME's format before the URI list; none when it holds no
// file: URIs.
ClipboardFiles filesOnClipboard(const QMimeData* data);
