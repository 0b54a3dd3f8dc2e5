#include "webview/localpageguard.h"

namespace {

bool isLocal(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "about";
}

} // namespace

void LocalPageGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl target = info.requestUrl();
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr &&
        target.scheme() == "file") {
        info.block(true);
        return;
    }
    const bool fromDisk = info.firstPartyUrl().isLocalFile() || info.initiator().isLocalFile();
    if (fromDisk && !isLocal(target))
        info.block(true);
}
