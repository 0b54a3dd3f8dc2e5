/*
 * Defines the main window's captions and builds its widgets. The constructor calls createControls,
 * then createMenus, then connectEvents. That order matters because connectEvents connects pointers
 * that createControls fills; run earlier, it would be handed null objects. The content pane is a
 * QStackedWidget with one page per viewer. The blank notice is added first, so it is the page
 * shown at start.
 */
#include "app/form1.h"

#include "app/statuspanels.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/exe/exereportpanel.h"
#include "viewers/fax/faxpanel.h"
#include "viewers/hex/hexdumpcommand.h"
#include "viewers/hex/hexpanel.h"
#include "viewers/image/imagepanel.h"
#include "viewers/media/mediapanel.h"
#include "viewers/richtext/rtfpanel.h"
#include "viewers/text/textpanel.h"
#include "viewers/web/webpanel.h"
#include "widgets/filerowlist.h"
#include "widgets/shellcombo.h"
#include "widgets/shelllist.h"
#include "widgets/shellservices.h"
#include "widgets/shelltree.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

const QString TForm1::ProductCaption = QStringLiteral("Lumetra 3.5");
// Both values come from macros defined outside this file.
const QString TForm1::HomePageAddress = QStringLiteral(LUMETRA_HOMEPAGE);
const QString TForm1::SupportMailAddress = QStringLiteral(LUMETRA_SUPPORT_MAIL);
// Statics in one translation unit initialise in definition order, so SupportMailAddress is already
// set when this line builds on it.
const QString TForm1::SupportMailLink = QStringLiteral("mailto:") + TForm1::SupportMailAddress;

// The icon lives in this static library, whose resource initialiser the linker would drop.
static void initResources() {
    Q_INIT_RESOURCE(lumetra);
}

TForm1::TForm1(const lumetra::ProgramPaths& paths, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_paths(paths), m_arguments(arguments) {
    // This must run before setWindowIcon below, or the resource path would not resolve.
    initResources();
    setObjectName("Form1");
    setWindowIcon(QIcon(":/lumetra/lumetra.png"));
    createControls();
    createMenus();
    connectEvents();
    setWindowTitle(ProductCaption);
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    createToolBar();

    // PanelContent, with zero margins, holds the splitters and becomes the central widget at the
    // end.
    PanelContent = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(PanelContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    // The three blocks sit in splitters that the layouts rearrange (form1layout.cpp); built here
    // as layout 2: tree on the left, file lists above the content pane on the right.
    Splitter1 = new QSplitter(Qt::Horizontal, PanelContent);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(5);
    // Dragging a handle cannot shrink a pane to nothing.
    Splitter1->setChildrenCollapsible(false);
    contentLayout->addWidget(Splitter1);

    PanelLeft = new QWidget(Splitter1);
    PanelLeft->setObjectName("PanelLeft");
    auto* leftLayout = new QVBoxLayout(PanelLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, PanelLeft);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setChildrenCollapsible(false);
    leftLayout->addWidget(Splitter2);
    tree = new ShellTree(Splitter2);
    tree->setObjectName("tree");

    PanelRight = new QWidget(Splitter1);
    PanelRight->setObjectName("PanelRight");
    auto* rightLayout = new QVBoxLayout(PanelRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Splitter3 = new QSplitter(Qt::Vertical, PanelRight);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setChildrenCollapsible(false);
    rightLayout->addWidget(Splitter3);
    PanelRightTop = new QWidget(Splitter3);
    PanelRightTop->setObjectName("PanelRightTop");
    auto* topLayout = new QVBoxLayout(PanelRightTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // PageControl1 is created with PanelRightTop as its parent, so this call must follow that
    // widget's creation.
    createFileListTabs();
    topLayout->addWidget(PageControl1);

    // As Splitter3's second child, the content pane sits below the list tabs.
    pcontent = new QStackedWidget(Splitter3);
    pcontent->setObjectName("pcontent");
    PanelBlank = new QLabel(pcontent);
    PanelBlank->setObjectName("PanelBlank");
    PanelBlank->setAlignment(Qt::AlignCenter);
    PanelBlank->setWordWrap(true);
    // Without auto-fill, the white Window colour set in the palette would not be painted.
    PanelBlank->setAutoFillBackground(true);
    QPalette blank = PanelBlank->palette();
    blank.setColor(QPalette::Window, Qt::white);
    blank.setColor(QPalette::WindowText, Qt::black);
    PanelBlank->setPalette(blank);
    pcontent->addWidget(PanelBlank);
    // Each viewer page takes the window as its host and pcontent as its parent.
    PanelRichedit = new TextPanel(this, pcontent);
    pcontent->addWidget(PanelRichedit);
    PanelRtf = new RtfPanel(this, pcontent);
    pcontent->addWidget(PanelRtf);
    PanelHex = new HexPanel(this, pcontent);
    pcontent->addWidget(PanelHex);
    PanelImg = new ImagePanel(this, pcontent);
    pcontent->addWidget(PanelImg);
    PanelPe = new ExeReportPanel(this, pcontent);
    pcontent->addWidget(PanelPe);
    PanelZip = new ArchivePanel(this, pcontent);
    pcontent->addWidget(PanelZip);
    Panelbs = new WebPanel(this, pcontent);
    pcontent->addWidget(Panelbs);
    PanelWMP = new MediaPanel(this, pcontent);
    pcontent->addWidget(PanelWMP);
    PanelFax = new FaxPanel(this, pcontent);
    pcontent->addWidget(PanelFax);
    // HexDump is not a page. It is a command object owned by the window.
    HexDump = new HexDumpCommand(this, this);

    // The tree starts 225 pixels wide, matching m_sideColumnWidth's default. The stretch factor
    // gives any later growth of the window to the right side only.
    Splitter1->setSizes({225, 1000});
    Splitter1->setStretchFactor(1, 1);
    // The file lists start 200 pixels tall, and the content pane takes the extra height.
    Splitter3->setSizes({200, 1000});
    Splitter3->setStretchFactor(1, 1);

    setCentralWidget(PanelContent);

    StatusBar1 = new StatusPanels(this);
    setStatusBar(StatusBar1);
}

void TForm1::createToolBar() {
    ToolBar1 = addToolBar("Main ToolBar");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);

    PTShellCombo1 = new ShellCombo(ToolBar1);
    PTShellCombo1->setFixedWidth(222);
    ToolBar1->addWidget(PTShellCombo1);

    filter = new QComboBox(ToolBar1);
    filter->setObjectName("filter");
    filter->setEditable(true);
    // Typed masks are never added as entries; Enter on them is handled by the lambda in
    // connectEvents.
    filter->setInsertPolicy(QComboBox::NoInsert);
    filter->setMaxVisibleItems(10);
    filter->setFixedWidth(220);
    filter->setToolTip(
        "File filter: pick an entry, or type masks such as *.txt;*.log and press Enter");
    ToolBar1->addWidget(filter);
    ToolBar1->addSeparator();

    // Clicking steps through the choices; the arrow drops them down (form1viewmenu.cpp).
    layout = new QToolButton(ToolBar1);
    layout->setObjectName("layout");
    layout->setText("Layout");
    layout->setIcon(QIcon::fromTheme("view-dual-symbolic"));
    layout->setToolTip("Window layout");
    // MenuButtonPopup splits the button: the body runs a click and the arrow opens the menu.
    layout->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(layout);
    searchfiles = ToolBar1->addAction(QIcon::fromTheme("system-search"), "Search");
    searchfiles->setObjectName("searchfiles");
    searchfiles->setToolTip("Search for files");
    connect(searchfiles, &QAction::triggered, this, &TForm1::searchfilesClick);
    bviewtype = new QToolButton(ToolBar1);
    bviewtype->setObjectName("bviewtype");
    bviewtype->setText("Views");
    bviewtype->setIcon(QIcon::fromTheme("view-grid-symbolic"));
    bviewtype->setToolTip("Views");
    bviewtype->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(bviewtype);
    ToolBar1->addSeparator();
    createAddressBar();
}

void TForm1::createFileListTabs() {
    PageControl1 = new QTabWidget(PanelRightTop);
    PageControl1->setObjectName("PageControl1");

    // The list is created without a parent; addListPage's layout takes it into its tab page.
    list = new ShellList;
    list->setObjectName("list");
    // The Up button goes on the FileList tab's own toolbar, not on ToolBar1.
    QToolBar* fileListBar = addListPage(list, "FileList");
    up = new QToolButton(fileListBar);
    up->setObjectName("up");
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip("Up");
    fileListBar->addWidget(up);

    slist = new FileRowList;
    slist->setObjectName("slist");
    QToolBar* foundBar = addListPage(slist, "Found Files");
    selectedlist = new FileRowList;
    selectedlist->setObjectName("selectedlist");
    QToolBar* markedBar = addListPage(selectedlist, "Marked Files");
    // The tool buttons need all three bars, so this runs only after the last page is added.
    createListToolButtons(fileListBar, foundBar, markedBar);
}

QToolBar* TForm1::addListPage(QWidget* rows, const QString& caption) {
    // The page has no parent until addTab takes ownership of it.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto* bar = new QToolBar(page);
    bar->setIconSize(QSize(16, 16));
    pageLayout->addWidget(bar);
    pageLayout->addWidget(rows);
    // Tabs take the order of the calls: FileList is 0, Found Files 1, Marked Files 2.
    PageControl1->addTab(page, caption);
    return bar;
}

void TForm1::connectEvents() {
    connect(tree, &ShellTree::folderChanged, this, &TForm1::treeChange);
    connect(tree, &ShellTree::folderClicked, this, &TForm1::treeClick);
    // A folder opened in the list is selected in the tree, the same route the combo's choice takes
    // below.
    connect(list, &ShellList::folderActivated, this,
            [this](const QString& folder) { tree->selectPath(folder); });
    connect(list, &ShellList::itemSelected, this, &TForm1::listSelectItem);
    connect(list, &ShellList::fillComplete, this, &TForm1::listFillComplete);
    connect(list, &ShellList::fileActivated, this,
            [](const QString& path) { ShellServices::open(path); });
    connect(slist, &FileRowList::itemSelected, this, &TForm1::slistSelectItem);
    connect(selectedlist, &FileRowList::itemSelected, this, &TForm1::selectedlistSelectItem);
    connect(up, &QToolButton::clicked, this, &TForm1::upClick);
    // After an extraction the tree shows the folder written to.
    connect(PanelZip, &ArchivePanel::extractionFinished, tree, &ShellTree::selectPath);
    connect(PanelWMP, &MediaPanel::wmpEndOfStream, this, &TForm1::wmpEndOfStream);
    connect(PanelWMP, &MediaPanel::wmpPlayStateChange, this, &TForm1::wmpPlayStateChange);
    connect(PanelWMP, &MediaPanel::wmpOpenFailed, this, &TForm1::wmpOpenFailed);
    // The hex panel's request runs the HexDump command object built in createControls.
    connect(PanelHex, &HexPanel::hexDumpRequested, HexDump,
            &HexDumpCommand::SaveafileasHEXmode1Click);
    connect(PTShellCombo1, &ShellCombo::folderChosen, this,
            [this](const QString& folder) { tree->selectPath(folder); });
    // activated fires only on a user's choice, not when code changes the current index.
    connect(filter, &QComboBox::activated, this, &TForm1::filterSelect);
    connect(filter->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Enter on the text of an entry applies that entry; any other text is a mask.
        const int entry = filter->findText(filter->currentText(), Qt::MatchExactly);
        if (entry >= 0)
            filterSelect(entry);
        else
            applyFilterMask(filter->currentText());
    });
}
