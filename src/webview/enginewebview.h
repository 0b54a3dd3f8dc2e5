#pragma once

#include "widgets/webpageview.h"

#include <QWebEngineView>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

// The web page view on Qt WebEngine: a private profile that keeps nothing on disk, a page that
// asks the user nothing, and local pages kept from reading other files or reaching the network.
class EngineWebView : public QWebEngineView, public WebPageView {
    Q_OBJECT
public:
    EngineWebView(Listener* listener, QWidget* parent);
    ~EngineWebView() override;

    QWidget* widget() override { return this; }
    void navigate(const QUrl& url) override;
    QUrl url() const override { return QWebEngineView::url(); }
    QString title() const override { return QWebEngineView::title(); }
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override { back(); }
    void goForward() override { forward(); }
    double zoomFactor() const override { return QWebEngineView::zoomFactor(); }
    void setZoomFactor(double factor) override { QWebEngineView::setZoomFactor(factor); }
    void findText(const QString& text, bool backward, bool matchCase,
                  std::function<void(int matches)> found) override;
    void save(const QString& path, SaveFormat format) override;
    void print(QPrinter* printer) override { QWebEngineView::print(printer); }
    void runJavaScript(const QString& script,
                       std::function<void(const QVariant& result)> done) override;

private:
    void downloadRequested(QWebEngineDownloadRequest* download);

    Listener* m_listener;
    QWebEngineProfile* m_profile;
    QString m_savePath; // the page save asked for and not yet begun
    bool m_matchCase = false;
};
