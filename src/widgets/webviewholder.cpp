#include "widgets/webviewholder.h"

#include "widgets/sharedopengl.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QVBoxLayout>
#include <unistd.h>

class WebViewHolder::Forwarder : public WebPageView::Listener {
public:
    explicit Forwarder(WebViewHolder* holder) : m_holder(holder) {}
    void pageLoaded(bool ok) override { emit m_holder->pageLoaded(ok); }
    void historyChanged() override { emit m_holder->historyChanged(); }
    void printFinished(bool ok) override { emit m_holder->printFinished(ok); }
    void saveFinished(bool ok) override { emit m_holder->saveFinished(ok); }

private:
    WebViewHolder* m_holder;
};

namespace {

struct LoadedPlugin {
    WebPageViewFactory* factory = nullptr;
    QString error;
};

// A plugin stays loaded for the life of the process: the engine it starts cannot be unloaded.
const LoadedPlugin& loadPlugin(const QString& path) {
    static QHash<QString, LoadedPlugin> plugins;
    if (const auto found = plugins.constFind(path); found != plugins.constEnd())
        return *found;
    // Chromium refuses to start its sandbox as root (containers, CI); a normal user keeps it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ensureSharedOpenGl();
    // The engine describes its OpenGL set-up on standard error each start: noise to a user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    LoadedPlugin plugin;
    auto* loader = new QPluginLoader(path, QCoreApplication::instance());
    if (QObject* instance = loader->instance())
        plugin.factory = qobject_cast<WebPageViewFactory*>(instance);
    if (plugin.factory == nullptr)
        plugin.error = loader->errorString();
    return *plugins.insert(path, plugin);
}

} // namespace

WebViewHolder::WebViewHolder(QWidget* parent)
    : QWidget(parent),
      m_pluginPath(QDir(QCoreApplication::applicationDirPath()).filePath(PluginFileName)),
      m_forwarder(std::make_unique<Forwarder>(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// The view goes first: it reports to the forwarder while it closes.
WebViewHolder::~WebViewHolder() {
    if (m_view != nullptr)
        delete m_view->widget();
}

void WebViewHolder::setPluginPath(const QString& path) {
    m_pluginPath = path;
}

WebPageView* WebViewHolder::view() {
    if (m_view != nullptr || m_message != nullptr)
        return m_view;
    const LoadedPlugin& plugin = loadPlugin(m_pluginPath);
    if (plugin.factory != nullptr)
        m_view = plugin.factory->createView(m_forwarder.get(), this);
    if (m_view != nullptr) {
        layout()->addWidget(m_view->widget());
        m_view->widget()->show();
        return m_view;
    }
    m_message = new QLabel("Web pages cannot be shown: the web page viewer could not be loaded "
                           "from " +
                               m_pluginPath + ".\n\n" + plugin.error,
                           this);
    m_message->setObjectName("WebViewFailure");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(m_message);
    m_message->show();
    return nullptr;
}

QString WebViewHolder::failure() const {
    return m_message != nullptr ? m_message->text() : QString();
}
