#pragma once

#include <QtPlugin>
#include <functional>

class QPrinter;
class QString;
class QUrl;
class QVariant;
class QWidget;

// A web page view behind an interface free of Qt WebEngine, so that only the plugin that
// implements it links the engine and the program starts without loading it. Plain virtual
// classes, no signals: a QObject's meta-object would be compiled into both sides.
class WebPageView {
public:
    enum class SaveFormat { Complete, HtmlOnly, Mhtml };

    // What the view tells its owner; called on the window's thread.
    class Listener {
    public:
        virtual void pageLoaded(bool ok) = 0;
        virtual void historyChanged() = 0;
        virtual void printFinished(bool ok) = 0;
        virtual void saveFinished(bool ok) = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~WebPageView() = default;

    // The widget showing the page; its parent owns it and with it this object.
    virtual QWidget* widget() = 0;

    virtual void navigate(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;

    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double factor) = 0;

    // An empty text ends the search; `found` gets the number of matches.
    virtual void findText(const QString& text, bool backward, bool matchCase,
                          std::function<void(int matches)> found) = 0;
    // Writes the page to `path` (Complete: and its pictures beside it); ends in saveFinished.
    virtual void save(const QString& path, SaveFormat format) = 0;
    // The printer must live until printFinished.
    virtual void print(QPrinter* printer) = 0;
    virtual void runJavaScript(const QString& script,
                               std::function<void(const QVariant& result)> done) = 0;
};

// The one object the plugin exports.
class WebPageViewFactory {
public:
    virtual ~WebPageViewFactory() = default;
    virtual WebPageView* createView(WebPageView::Listener* listener, QWidget* parent) = 0;
};

#define WebPageViewFactory_iid "org.lumetra.WebPageViewFactory/1"
Q_DECLARE_INTERFACE(WebPageViewFactory, WebPageViewFactory_iid)
