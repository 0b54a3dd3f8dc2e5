/*
 * Builds the main window's menu bar and main tool bar, and handles the Help menu's commands.
 * createMenus makes each action, connects it to a TForm1 slot or to the HexDump object, and then
 * puts several of the same QAction objects on ToolBar1, so a menu item and its tool button share
 * one shortcut, icon and checked or enabled state. The three preview modes are checkable actions
 * in ModeGroup, which keeps only one of them checked, and each one calls SetPreviewMode.
 * createMenus reads ToolBar1 and HexDump, so both must exist before it runs.
 */
#include "app/aboutbox.h"
#include "app/form1.h"
#include "viewers/hex/hexdumpcommand.h"
#include "widgets/shellservices.h"
#include "widgets/userdialogs.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using lumetra::PreviewMode;

namespace {

// Adds a captioned action to the menu and returns it so the caller can connect it; the empty
// default shortcut leaves the action without one.
QAction* command(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    return action;
}

// Local files go through fromLocalFile, so a path with spaces or '#' becomes a file URL instead of
// being parsed as a URL; other targets, such as a web address or a mail link, are parsed as given.
void openWithDesktop(const QString& target, bool isFile) {
    QDesktopServices::openUrl(isFile ? QUrl::fromLocalFile(target) : QUrl(target));
}

} // namespace

void TForm1::createMenus() {
    QMenuBar* bar = menuBar();

    FileMenu = bar->addMenu("&File");
    ModeGroup = new QActionGroup(this);
    Normal1 = command(FileMenu, "Normal", QKeySequence("Ctrl+Alt+N"));
    Ascii1 = command(FileMenu, "Ascii", QKeySequence("Ctrl+Alt+A"));
    Hex1 = command(FileMenu, "Hex", QKeySequence("Ctrl+Alt+H"));
    // The table pairs each mode action with the mode it selects, so one loop can make all three
    // checkable, group them and connect them in the same way.
    const std::pair<QAction*, PreviewMode> modes[] = {
        {Normal1, PreviewMode::Normal}, {Ascii1, PreviewMode::Ascii}, {Hex1, PreviewMode::Hex}};
    for (const auto& [action, mode] : modes) {
        action->setCheckable(true);
        ModeGroup->addAction(action);
        // The init-capture copies the mode into each lambda, so every action keeps its own mode
        // after the loop has ended.
        connect(action, &QAction::triggered, this, [this, mode = mode] { SetPreviewMode(mode); });
    }
    // Only Normal starts checked; when another mode is chosen, the exclusive group unchecks the
    // rest.
    Normal1->setChecked(true);
    Normal1->setToolTip("Show file in normal mode");
    Ascii1->setToolTip("Show file in ASCII mode");
    Hex1->setToolTip("Show file in Hex mode");
    FileMenu->addSeparator();
    Previousfile1 = command(FileMenu, "&Previous file", QKeySequence(Qt::Key_F10));
    Previousfile1->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    Previousfile1->setToolTip("Show Previous File  (F10)");
    connect(Previousfile1, &QAction::triggered, this, &TForm1::bprevClick);
    Nextfile1 = command(FileMenu, "&Next file", QKeySequence(Qt::Key_F9));
    Nextfile1->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    Nextfile1->setToolTip("Show Next File  (F9)");
    connect(Nextfile1, &QAction::triggered, this, &TForm1::bnextClick);
    FileMenu->addSeparator();
    Exit1 = command(FileMenu, "E&xit", QKeySequence("Ctrl+Alt+X"));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    // Parented to the window rather than to a menu, so that it can be placed on ToolBar1 further
    // down; triggered passes the new checked state to SetPreviewEnabled.
    EnablePreview1 = new QAction("Enable File Preview", this);
    EnablePreview1->setShortcut(Qt::Key_F2);
    EnablePreview1->setCheckable(true);
    EnablePreview1->setChecked(true);
    EnablePreview1->setIconText("Preview");
    EnablePreview1->setToolTip("Enable file preview");
    connect(EnablePreview1, &QAction::triggered, this, &TForm1::SetPreviewEnabled);
    createViewMenu(bar);

    // Menus whose commands have not been built yet stay on the bar, greyed.
    bar->addMenu("&Options")->menuAction()->setEnabled(false);
    Media1 = bar->addMenu("&Music");
    Media1->setObjectName("Media1");
    ModifyPlayList1 = command(Media1, "Edit playlist");
    connect(ModifyPlayList1, &QAction::triggered, this, &TForm1::ModifyPlayList1Click);
    Media1->addSeparator();
    PlayPlayList1 = Media1->addMenu("Play a playlist");
    PlayPlayList1->setObjectName("PlayPlayList1");
    // Stop play starts disabled, like the separate stop tool action below; both run stopClick.
    Stopplay1 = command(Media1, "Stop play");
    Stopplay1->setObjectName("Stopplay1");
    Stopplay1->setEnabled(false);
    connect(Stopplay1, &QAction::triggered, this, &TForm1::stopClick);
    createMusicPlayer();

    QMenu* tools = bar->addMenu("&Tools");
    Searchfiles1 = command(tools, "Search for files...");
    connect(Searchfiles1, &QAction::triggered, this, &TForm1::searchfilesClick);
    connect(command(tools, "&ASCII Table..."), &QAction::triggered, this,
            &TForm1::Asciitable1Click);
    SaveafileasHEXmode1 = command(tools, "Save current file in HEX mode");
    // The hex save goes straight to the HexDump object's slot, not through TForm1, so HexDump must
    // already exist when this connection is made.
    connect(SaveafileasHEXmode1, &QAction::triggered, HexDump,
            &HexDumpCommand::SaveafileasHEXmode1Click);

    for (const char* title : {"FavoriteFol&ders", "FavoriteF&iles"})
        bar->addMenu(title)->menuAction()->setEnabled(false);

    QMenu* help = bar->addMenu("&Help");
    connect(command(help, "&Help", QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &TForm1::Userguide1Click);
    connect(command(help, "Go to the Homepage"), &QAction::triggered, this,
            &TForm1::Gotothehomepage1Click);
    connect(command(help, "Mail to the author"), &QAction::triggered, this,
            &TForm1::Emailtome1Click);
    connect(command(help, "&About..."), &QAction::triggered, this, &TForm1::About1Click);

    // The tool bar reuses the File menu's actions, so toggling a mode or stepping files from
    // either place updates both.
    ToolBar1->addAction(Previousfile1);
    ToolBar1->addAction(Nextfile1);
    ToolBar1->addSeparator();
    // The group lists Normal, Ascii and Hex in the order they were added.
    ToolBar1->addActions(ModeGroup->actions());
    ToolBar1->addSeparator();
    PopupPlaylist = new QMenu(this);
    PopupPlaylist->setObjectName("PopupPlaylist");
    playlist = new QToolButton(ToolBar1);
    playlist->setObjectName("playlist");
    playlist->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playlist->setText("Playlist");
    playlist->setToolTip("Select a playlist to play");
    playlist->setMenu(PopupPlaylist);
    // InstantPopup opens PopupPlaylist on any press, because the button has no action of its own
    // to run.
    playlist->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(playlist);
    // stop is a separate action from Stopplay1 in the Music menu, so the enabled state of each
    // must be set on its own.
    stop = ToolBar1->addAction(style()->standardIcon(QStyle::SP_MediaStop), "Stop");
    stop->setObjectName("stop");
    stop->setToolTip("Stop play");
    stop->setEnabled(false);
    connect(stop, &QAction::triggered, this, &TForm1::stopClick);
    ToolBar1->addSeparator();
    ToolBar1->addAction(EnablePreview1);
}

void TForm1::Userguide1Click() {
    openWithDesktop(QString::fromStdString(m_paths.HelpPath.string()), true);
}

void TForm1::Asciitable1Click() {
    openWithDesktop(QString::fromStdString(m_paths.AsciiTablePath.string()), true);
}

void TForm1::Gotothehomepage1Click() {
    openWithDesktop(HomePageAddress, false);
}

void TForm1::Emailtome1Click() {
    openWithDesktop(SupportMailLink, false);
}

void TForm1::About1Click() {
    // With no about box there is nothing to show and the command does nothing; otherwise the box
    // runs modally.
    if (m_about)
        m_about->exec();
}

void TForm1::warn(const QString& text) {
    UserDialogs::message(this, text);
}
