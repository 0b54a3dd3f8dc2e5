#include "app/form1.h"
#include "app/fullscreen.h"
#include "app/statuspanels.h"
#include "widgets/shelllist.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr const char* LayoutCaptions[7] = {"Left:Tree+List   Right:Content",
                                           "Left:Tree   Right:List+Content",
                                           "Left:List   Right:Content",
                                           "Top:List   Down:Content",
                                           "Only Content",
                                           "Left:Tree Middle:List Right:Content",
                                           "Left:Content  Right:Tree+List "};
// The View menu words two of them its own way.
constexpr const char* ViewMenuLayoutCaptions[7] = {"Left:Tree+List   Right:Content",
                                                   "Left:Tree   Right:List+Content",
                                                   "Left:List   Right:Content",
                                                   "Left:None   Right:List+Content",
                                                   "Only Content",
                                                   "Left:Tree Middle:List Right:Content",
                                                   "Left:Content Right:Tree+List"};
constexpr const char* ViewsButtonCaptions[5] = {"Detail", "List", "Large icons", "Small icons",
                                                "Thumbnails"};
constexpr const char* ViewMenuModeCaptions[5] = {"Details", "List", "Large icons", "Small icons",
                                                 "Thumbnails"};
constexpr const char* ShellMenuModeCaptions[5] = {"Details", "List", "Large Icons", "Small Icons",
                                                  "Thumbnails"};

QAction* toggle(QMenu* menu, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

template <std::size_t N>
void TForm1::addChoices(QMenu* menu, const char* const (&captions)[N],
                        std::array<QAction*, N>& items, void (TForm1::*apply)(int)) {
    auto* group = new QActionGroup(menu);
    for (std::size_t i = 0; i < N; ++i) {
        items[i] = group->addAction(captions[i]);
        items[i]->setCheckable(true);
        const int number = static_cast<int>(i) + 1;
        connect(items[i], &QAction::triggered, this,
                [this, apply, number] { (this->*apply)(number); });
    }
    menu->addActions(group->actions());
}

void TForm1::createViewMenu(QMenuBar* bar) {
    QMenu* view = bar->addMenu("&View");
    viewSB = toggle(view, "StatusBar", true);
    connect(viewSB, &QAction::triggered, this, &TForm1::viewSBClick);
    ToolBar5 = toggle(view, "Main ToolBar", true);
    connect(ToolBar5, &QAction::triggered, this, &TForm1::ToolBar5Click);
    Contentwindowtoolbar1 = toggle(view, "Content window ToolBar", true);
    connect(Contentwindowtoolbar1, &QAction::triggered, this, &TForm1::Contentwindowtoolbar1Click);
    AddressBar1 = toggle(view, "Address Bar", false);
    connect(AddressBar1, &QAction::triggered, this, &TForm1::AddressBar1Click);
    view->addSeparator();
    addChoices(view, ViewMenuModeCaptions, menuVV, &TForm1::SetViewMode);
    view->addSeparator();
    addChoices(view, ViewMenuLayoutCaptions, menuV, &TForm1::SetLayout);
    view->addSeparator();
    ShowFileListsGrids1 = toggle(view, "Show FileList grid ", true);
    connect(ShowFileListsGrids1, &QAction::triggered, this, &TForm1::ShowFileListsGrids1Click);
    ShowFoldersinFileList1 = toggle(view, "Show Folders  in FileList", true);
    connect(ShowFoldersinFileList1, &QAction::triggered, this,
            &TForm1::ShowFoldersinFileList1Click);
    view->addSeparator();
    view->addAction(EnablePreview1);
    view->addSeparator();
    SlideShow1 = toggle(view, "SlideShow", false);
    SlideShow1->setShortcut(Qt::Key_F5);
    connect(SlideShow1, &QAction::triggered, this, &TForm1::SlideShow1Click);
    FullScreen1 = toggle(view, "FullScreen", false);
    FullScreen1->setShortcut(Qt::Key_F11);
    connect(FullScreen1, &QAction::triggered, this, &TForm1::FullScreen1Click);

    PopupLayout = new QMenu(this);
    addChoices(PopupLayout, LayoutCaptions, menuL, &TForm1::SetLayout);
    layout->setMenu(PopupLayout);
    connect(layout, &QToolButton::clicked, this, &TForm1::layoutClick);

    PopupViewType = new QMenu(this);
    addChoices(PopupViewType, ViewsButtonCaptions, menuPP, &TForm1::SetViewMode);
    bviewtype->setMenu(PopupViewType);
    connect(bviewtype, &QToolButton::clicked, this, &TForm1::bviewtypeClick);

    PopupShell = new QMenu(this);
    addChoices(PopupShell->addMenu("View"), ShellMenuModeCaptions, ShellPP, &TForm1::SetViewMode);
    addShellMenuCommands();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &TForm1::listContextMenu);
    // Queued: the editor closes before a refusal is told.
    connect(list, &ShellList::renameRequested, this, &TForm1::renameListedEntry,
            Qt::QueuedConnection);

    Timer2 = new QTimer(this);
    Timer2->setInterval(SlideShowSeconds * 1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    FullScreen = new TFullScreen(this);
}

void TForm1::viewSBClick() {
    StatusBar1->setVisible(viewSB->isChecked());
}

void TForm1::ToolBar5Click() {
    ToolBar1->setVisible(ToolBar5->isChecked());
}

void TForm1::Contentwindowtoolbar1Click() {
    for (QToolBar* bar : std::as_const(m_panelToolBars))
        if (bar)
            bar->setVisible(Contentwindowtoolbar1->isChecked());
}

void TForm1::addPanelToolBar(QToolBar* bar) {
    m_panelToolBars << bar;
    // A panel built after the user hid the toolbars obeys at once.
    if (Contentwindowtoolbar1 && !Contentwindowtoolbar1->isChecked())
        bar->hide();
}

void TForm1::AddressBar1Click() {
    ToolBar2->setVisible(AddressBar1->isChecked());
}

void TForm1::ShowFileListsGrids1Click() {
    list->setGridLines(ShowFileListsGrids1->isChecked());
}

void TForm1::ShowFoldersinFileList1Click() {
    // The list refills with the folders shown or left out.
    list->setHideFolders(!ShowFoldersinFileList1->isChecked());
}

void TForm1::SlideShow1Click() {
    if (SlideShow1->isChecked())
        Timer2->start();
    else
        Timer2->stop();
}

void TForm1::Timer2Timer() {
    bnextClick();
}

void TForm1::FullScreen1Click() {
    const bool on = FullScreen1->isChecked();
    if (on) {
        SavedLayout = CurrentLayout;
        ToolBar1->hide();
        SetLayout(5);
    } else {
        // The main toolbar comes back as the user last set it in the View menu.
        ToolBar1->setVisible(ToolBar5->isChecked());
        SetLayout(SavedLayout);
    }
    FullScreen->SetFullScreenMode(on);
}
