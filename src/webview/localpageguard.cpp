/*
 * Blocks any XHR request for a file: URL, and any request from a page opened from disk, or started
 * by one, whose target is not a file, data, blob or about address.
 */
#include "webview/localpageguard.h"

#include "webview/localurl.h"

void LocalPageGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl target = info.requestUrl();
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr &&
        target.scheme() == "file") {
        info.block(true);
        return;
    }
    const bool fromDisk = info.firstPartyUrl().isLocalFile() || info.initiator().isLocalFile();
    if (fromDisk && !isLocalUrl(target))
        info.block(true);
}
