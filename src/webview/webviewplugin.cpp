// The plugin's entry: the program finds the factory through QPluginLoader.
#include "webview/enginewebview.h"
#include "widgets/webpageview.h"

#include <QObject>

class WebViewPlugin : public QObject, public WebPageViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebPageViewFactory_iid)
    Q_INTERFACES(WebPageViewFactory)
public:
    WebPageView* createView(WebPageView::Listener* listener, QWidget* parent) override {
        return new EngineWebView(listener, parent);
    }
};

#include "webviewplugin.moc"
