#include "webview/enginewebview.h"

#include "webview/localpageguard.h"
#include "webview/silentpage.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

QWebEngineDownloadRequest::SavePageFormat engineFormat(WebPageView::SaveFormat format) {
    switch (format) {
    case WebPageView::SaveFormat::Complete:
        return QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
    case WebPageView::SaveFormat::HtmlOnly:
        return QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    case WebPageView::SaveFormat::Mhtml:
        break;
    }
    return QWebEngineDownloadRequest::MimeHtmlSaveFormat;
}

void restrict(QWebEngineSettings* settings) {
    // A previewed file is a stranger's page on the user's disk: it must not read the user's
    // other files and send them anywhere. Without access to file URLs the engine would not load
    // even the pictures beside the page, so it stays on; LocalPageGuard refuses reading files
    // as data (fetch, XHR), and the page reaches no server (the guard for what it loads,
    // SilentPage for where it goes), so nothing it might see can leave the computer.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // Pages need scripts, but a script opens no windows and touches no clipboard.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // A file dropped on the view is for the program, not for the page to open.
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

} // namespace

EngineWebView::EngineWebView(Listener* listener, QWidget* parent)
    : QWebEngineView(parent), m_listener(listener),
      // Off the record: no cookies, cache or history of previewed pages on disk.
      m_profile(new QWebEngineProfile(this)) {
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(new LocalPageGuard(m_profile));
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            &EngineWebView::downloadRequested);
    restrict(m_profile->settings());
    setPage(new SilentPage(m_profile, this));

    connect(this, &QWebEngineView::loadFinished, this,
            [this](bool ok) { m_listener->pageLoaded(ok); });
    connect(this, &QWebEngineView::urlChanged, this, [this] { m_listener->historyChanged(); });
    connect(this, &QWebEngineView::printFinished, this,
            [this](bool ok) { m_listener->printFinished(ok); });
}

// The page must go before its profile.
EngineWebView::~EngineWebView() {
    disconnect();
    delete page();
}

void EngineWebView::navigate(const QUrl& url) {
    load(url);
}

bool EngineWebView::canGoBack() const {
    return history()->canGoBack();
}

bool EngineWebView::canGoForward() const {
    return history()->canGoForward();
}

void EngineWebView::findText(const QString& text, bool backward, bool matchCase,
                             std::function<void(int)> found) {
    QWebEnginePage::FindFlags flags;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    if (matchCase)
        flags |= QWebEnginePage::FindCaseSensitively;
    // The engine takes the same text again for "find next" and keeps the case of the search
    // before; a change of case has to start a new one.
    if (matchCase != m_matchCase)
        QWebEngineView::findText(QString());
    m_matchCase = matchCase;
    QWebEngineView::findText(text, flags, [found](const QWebEngineFindTextResult& result) {
        if (found)
            found(result.numberOfMatches());
    });
}

void EngineWebView::save(const QString& path, SaveFormat format) {
    m_savePath = QDir::cleanPath(path);
    page()->save(path, engineFormat(format));
}

// Only the save asked for through save() is let through; anything else (a link to a file, the
// context menu's save) is cancelled.
void EngineWebView::downloadRequested(QWebEngineDownloadRequest* download) {
    const QString path =
        QDir::cleanPath(download->downloadDirectory() + '/' + download->downloadFileName());
    if (!download->isSavePageDownload() || m_savePath.isEmpty() || path != m_savePath) {
        download->cancel();
        return;
    }
    m_savePath.clear();
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (!download->isFinished())
            return;
        m_listener->saveFinished(download->state() == QWebEngineDownloadRequest::DownloadCompleted);
    });
    if (download->state() == QWebEngineDownloadRequest::DownloadRequested)
        download->accept();
}

void EngineWebView::runJavaScript(const QString& script,
                                  std::function<void(const QVariant&)> done) {
    page()->runJavaScript(script, [done](const QVariant& result) {
        if (done)
            done(result);
    });
}
