#include "viewers/web/webpanel.h"

#include "viewers/paneltoolbar.h"
#include "viewers/viewerhost.h"
#include "viewers/web/savedpagefiles.h"
#include "viewers/web/webfindbar.h"
#include "viewers/web/zoomsteps.h"
#include "widgets/userdialogs.h"
#include "widgets/webviewholder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QShortcut>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

namespace {

struct SaveChoice {
    const char* filter;
    const char* suffix;
    WebPageView::SaveFormat format;
};

constexpr std::array SaveChoices{
    SaveChoice{"Web page, complete (*.htm *.html)", "htm", WebPageView::SaveFormat::Complete},
    SaveChoice{"Web page, HTML only (*.htm *.html)", "htm", WebPageView::SaveFormat::HtmlOnly},
    SaveChoice{"Web archive (MHTML) (*.mht *.mhtml)", "mht", WebPageView::SaveFormat::Mhtml},
};

} // namespace

WebPanel::WebPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("Panelbs");
    tbbs = new PanelToolBar(m_host, "tbbs", this);
    ToolButton87 = tbbs->addCommand("document-save-as", "Save as...");
    ToolButton88 = tbbs->addCommand("go-previous", "Go Back");
    ToolButton91 = tbbs->addCommand("go-next", "Go Forwad");
    ToolButton89 = tbbs->addCommand("document-print", "Print...");
    ToolButton109 = tbbs->addCommand("zoom-in", "Font zoom in");
    ToolButton112 = tbbs->addCommand("zoom-out", "Font zoom out");
    ToolButton90 = tbbs->addCommand("edit-find", "Find...");
    ToolButton90->setVisible(false);
    connect(ToolButton87, &QAction::triggered, this, &WebPanel::ToolButton87Click);
    connect(ToolButton88, &QAction::triggered, this, &WebPanel::ToolButton88Click);
    connect(ToolButton91, &QAction::triggered, this, &WebPanel::ToolButton91Click);
    connect(ToolButton89, &QAction::triggered, this, &WebPanel::ToolButton89Click);
    connect(ToolButton109, &QAction::triggered, this, &WebPanel::ToolButton109Click);
    connect(ToolButton112, &QAction::triggered, this, &WebPanel::ToolButton112Click);
    connect(ToolButton90, &QAction::triggered, this, &WebPanel::ToolButton90Click);
    // A hidden action's shortcut does not fire, so Ctrl+F has one of its own.
    auto* find = new QShortcut(QKeySequence::Find, this, this, &WebPanel::ToolButton90Click);
    find->setContext(Qt::WidgetWithChildrenShortcut);

    bs = new WebViewHolder(this);
    bs->setObjectName("bs");
    connect(bs, &WebViewHolder::pageLoaded, this, [this](bool ok) {
        updateCommands();
        emit pageLoaded(ok);
    });
    connect(bs, &WebViewHolder::historyChanged, this, &WebPanel::updateCommands);
    connect(bs, &WebViewHolder::printFinished, this, &WebPanel::printingDone);
    connect(bs, &WebViewHolder::saveFinished, this, &WebPanel::pageSaved);

    findBar = new WebFindBar(this);
    connect(findBar, &WebFindBar::findRequested, this,
            [this](const QString& text, bool backward, bool matchCase) {
                WebPageView* view = bs->existingView();
                if (view == nullptr)
                    return;
                view->findText(text, backward, matchCase,
                               [this, bar = findBar](int matches) { bar->setMatchCount(matches); });
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbbs);
    layout->addWidget(bs, 1);
    layout->addWidget(findBar);
    updateCommands();
}

WebPanel::~WebPanel() = default;

bool WebPanel::showFile(const QString& path) {
    WebPageView* view = bs->view();
    if (view == nullptr) {
        updateCommands();
        return false;
    }
    view->navigate(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return true;
}

void WebPanel::updateCommands() {
    const WebPageView* view = bs->existingView();
    const bool shown = view != nullptr && !view->url().isEmpty();
    ToolButton87->setEnabled(shown && !m_saveFolder);
    ToolButton88->setEnabled(view != nullptr && view->canGoBack());
    ToolButton91->setEnabled(view != nullptr && view->canGoForward());
    ToolButton89->setEnabled(shown && !m_printing);
    ToolButton109->setEnabled(shown);
    ToolButton112->setEnabled(shown);
    ToolButton90->setEnabled(shown);
}

void WebPanel::ToolButton87Click() {
    WebPageView* view = bs->existingView();
    if (view == nullptr || m_saveFolder)
        return;
    const QString shown = view->url().isLocalFile() ? view->url().toLocalFile() : QString();
    QString chosenFilter;
    UserDialogs::SaveRequest request;
    request.title = "Save as";
    request.folder = shown.isEmpty() ? QDir::homePath() : QFileInfo(shown).absolutePath();
    request.fileName = QFileInfo(shown).fileName();
    QStringList filters;
    for (const SaveChoice& choice : SaveChoices)
        filters << choice.filter;
    request.filter = filters.join(";;");
    request.chosenFilter = &chosenFilter;
    QString path = UserDialogs::saveFileName(m_host->dialogParent(), request);
    if (path.isEmpty())
        return;
    const SaveChoice& choice = SaveChoices[std::max<qsizetype>(0, filters.indexOf(chosenFilter))];
    // The dialog asked about replacing the name as typed, not with the type's suffix added.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QString('.') + choice.suffix;
        if (QFileInfo::exists(path) &&
            !UserDialogs::askYesNo(m_host->dialogParent(),
                                   path + " already exists.\nDo you want to replace it?", true))
            return;
    }
    const QFileInfo destination(path);
    auto folder = std::make_unique<QTemporaryDir>(destination.absolutePath() + "/.lumetra-save-");
    if (!folder->isValid()) {
        UserDialogs::message(m_host->dialogParent(), "Cannot save the page in " +
                                                         destination.absolutePath() + ": " +
                                                         folder->errorString());
        return;
    }
    m_saveDestination = destination.absolutePath();
    view->save(folder->filePath(destination.fileName()), choice.format);
    m_saveFolder = std::move(folder);
    updateCommands();
}

void WebPanel::pageSaved(bool ok) {
    if (!m_saveFolder)
        return;
    QString error = "The engine could not write the page.";
    if (ok)
        ok = moveSavedPage(m_saveFolder->path(), m_saveDestination, &error);
    m_saveFolder.reset();
    updateCommands();
    if (!ok)
        UserDialogs::message(m_host->dialogParent(), "The page was not saved: " + error);
    emit saveFinished(ok);
}

void WebPanel::ToolButton88Click() {
    if (WebPageView* view = bs->existingView())
        view->goBack();
}

void WebPanel::ToolButton91Click() {
    if (WebPageView* view = bs->existingView())
        view->goForward();
}

void WebPanel::ToolButton89Click() {
    if (bs->existingView() == nullptr || m_printing)
        return;
    auto printer = std::make_unique<QPrinter>();
    printer->setDocName(bs->existingView()->title());
    if (!UserDialogs::choosePrinter(m_host->dialogParent(), *printer))
        return;
    m_printer = std::move(printer);
    print(m_printer.get());
}

void WebPanel::print(QPrinter* printer) {
    WebPageView* view = bs->existingView();
    if (view == nullptr || m_printing)
        return;
    m_printing = true;
    updateCommands();
    view->print(printer);
}

void WebPanel::printingDone(bool ok) {
    m_printing = false;
    m_printer.reset();
    updateCommands();
    emit printFinished(ok);
}

void WebPanel::ToolButton109Click() {
    zoom(true);
}

void WebPanel::ToolButton112Click() {
    zoom(false);
}

void WebPanel::zoom(bool in) {
    if (WebPageView* view = bs->existingView())
        view->setZoomFactor(nextZoomFactor(view->zoomFactor(), in));
}

void WebPanel::ToolButton90Click() {
    if (bs->existingView() != nullptr)
        findBar->open();
}
