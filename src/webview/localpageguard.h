#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Keeps a page opened from the disk on the disk: it gets no answer from the network, so it can
// neither report that it was opened nor send anything away, and no script reads a local file
// as data.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
