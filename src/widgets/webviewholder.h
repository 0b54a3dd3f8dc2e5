#pragma once

#include "widgets/webpageview.h"

#include <QWidget>
#include <memory>

class QLabel;

// The place of a web page view. Qt WebEngine is large, so the view comes from a plugin beside
// the program that is loaded the first time a page is shown, not at start-up. When the plugin
// cannot be loaded, the holder says so in place of the page.
class WebViewHolder : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* PluginFileName = "lumetra-webview.so";

    explicit WebViewHolder(QWidget* parent = nullptr);
    ~WebViewHolder() override;

    // Beside the program by default; takes effect for a holder with no view yet.
    void setPluginPath(const QString& path);
    QString pluginPath() const { return m_pluginPath; }

    // The view, loading the plugin and creating it on the first call; nullptr when the plugin
    // cannot be loaded.
    WebPageView* view();
    // The view if it has been created, without starting the engine.
    WebPageView* existingView() const { return m_view; }
    // Why there is no view; empty while there is one or none was asked for yet.
    QString failure() const;

signals:
    void pageLoaded(bool ok);
    void historyChanged();
    void printFinished(bool ok);
    void saveFinished(bool ok);

private:
    class Forwarder;

    QString m_pluginPath;
    std::unique_ptr<Forwarder> m_forwarder;
    WebPageView* m_view = nullptr; // owned through its widget
    QLabel* m_message = nullptr;
};
