#pragma once

#include <QUrl>

// Addresses that stay on this computer: files, and what a page makes of its own data.
inline bool isLocalUrl(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "about";
}
