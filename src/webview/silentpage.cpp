/*
 * Implements the page that answers every request on the user's behalf. The constructor connects
 * each request signal to a handler that rejects it, denies it or selects nothing. The virtual
 * overrides answer window, file chooser and script dialogs as if the user cancelled them.
 * acceptNavigationRequest keeps a page loaded from disk on local addresses, using the same
 * isLocalUrl test as the request guard.
 */
#include "webview/silentpage.h"

#include "webview/localurl.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

namespace {

// The engine asks about leaving a page with "beforeunload" through javaScriptConfirm, with
// this text of its own.
QString leavePageQuestion() {
    // The engine's own text is looked up in the same translation context, so the comparison in
    // javaScriptConfirm also holds in a translated program.
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

} // namespace

SilentPage::SilentPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    // A certificate error is refused outright, so the page with the bad certificate does not load
    // rather than asking whether to go on.
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
    // Every feature permission (camera, location, notifications and the like) is denied without a
    // prompt.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // No client certificate is offered, so a site that asks for one gets none.
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // An authenticator left without credentials cancels the request.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    // A proxy's request for credentials is cancelled in the same way as a site's.
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
            });
}

// Returning no page means links and scripts that would open a new window or tab open nothing.
QWebEnginePage* SilentPage::createWindow(WebWindowType) {
    return nullptr;
}

// An empty list is the same answer as a cancelled file dialog, so a page never gets a file from
// the user.
QStringList SilentPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

void SilentPage::javaScriptAlert(const QUrl&, const QString&) {}

// Only the engine's own leave-page question is answered yes; a page's own confirm() is answered
// no.
bool SilentPage::javaScriptConfirm(const QUrl&, const QString& msg) {
    return msg == leavePageQuestion();
}

// False is a cancelled prompt: the script gets null and result is left untouched.
bool SilentPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

bool SilentPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // this->url() is still the page being left. A page from disk may therefore go only to local
    // addresses, while any other page may go anywhere.
    return !this->url().isLocalFile() || isLocalUrl(url);
}

// A page's console is no concern of the program's log.
void SilentPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                          const QString&) {}
