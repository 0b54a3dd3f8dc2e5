#pragma once

#include "core/config/filtertable.h"
#include "core/config/historylist.h"
#include "core/config/programpaths.h"
#include "core/config/settings.h"
#include "core/dispatch/filetypetable.h"
#include "core/dispatch/imageloader.h"
#include "core/dispatch/previewmode.h"
#include "core/dispatch/viewercall.h"
#include "core/dispatch/viewerkind.h"
#include "tools/search/searchhost.h"
#include "viewers/viewerhost.h"
#include "widgets/filerowsort.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class FileRowList;
class TfrmSearchFiles;
class TForm4;
class HexDumpCommand;
class ArchivePanel;
class ExeReportPanel;
class FaxPanel;
class MediaPanel;
class MusicPlayer;
class WebPanel;
class HexPanel;
class ImagePanel;
class RtfPanel;
class TextPanel;
class ShellCombo;
class ShellList;
class ShellTree;
class StatusPanels;
class TFullScreen;
class TfrmAbout;

// The main window: folder tree, the three file lists and the content pane. Its work is
// split over files by concern: construction (form1.cpp), start-up and shutdown
// (form1startup.cpp), commands and keys (form1commands.cpp), dispatch to the viewers
// (form1dispatch.cpp), list events and stepping (form1navigation.cpp), history
// (form1history.cpp), layouts and view modes (form1layout.cpp), the View menu with its bars,
// slide show and full screen (form1viewmenu.cpp), the address bar (form1address.cpp), the lists'
// file operations and sorting (form1filelists.cpp), the file list's context menus
// (form1contextmenu.cpp), the players and their stop controls (form1players.cpp), the
// playlists' music (form1playlists.cpp).
class TForm1 : public QMainWindow, public ViewerHost, public SearchHost {
    Q_OBJECT
public:
    // `arguments` is the process's argument list, the program itself first.
    TForm1(const lumetra::ProgramPaths& paths, const QStringList& arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    void setAboutBox(TfrmAbout* about) { m_about = about; }

    // Preview and dispatch.
    void PreviewCurrentFile() override;
    void DispatchByType();
    void ShowUnknownFile();
    void OpenPath(const QString& path);
    void SetPreviewMode(lumetra::PreviewMode mode);
    void SetPreviewEnabled(bool flag);
    void ShowFileInfo(const QString& path) override;
    void SetStatusPanel(int index, const QString& text) override;
    void SetStatusText(int index, const QString& text) override;
    void ReportViewerError(int code) override;
    void ShowBlankNotice(const QString& text) override;
    void bringToFront(QWidget* panel) override;
    void setShownKind(lumetra::ViewerKind kind) override { ShownKind = kind; }
    void addPanelToolBar(QToolBar* bar) override;

    // Viewer entries; each content panel connects here as it lands.
    void ShowImage(lumetra::ImageLoader loader, int page, int format);
    void ShowText() override;
    void ShowHex() override;
    void ShowRichText() override;
    void ShowExeReport();
    void ShowArchive();
    void ShowWebPage();
    void ShowMedia();
    void ShowFax();

    // The players: which one was started last (the media panel, or the playlists' music), and
    // the stop command that stops it.
    enum class Player { None, MediaPanel, MusicPlayer };
    Player activePlayer() const { return ActivePlayer; }
    void stopClick();
    void wmpEndOfStream();
    void wmpPlayStateChange(int oldState, int newState);
    void wmpOpenFailed();

    // The playlists' music, played in the background while the user browses.
    void LoadPlaylistMenus();
    // "Edit playlist": the playlist manager, shown modally.
    void ModifyPlayList1Click();
    void PlaylistMenuClick(int k);
    void PlayTrack(const QString& path);
    void Timer1Timer();
    const QStringList& playQueue() const { return PlayQueue; }
    int playIndex() const { return PlayIndex; }

    // Window arrangement.
    void SetLayout(int n);
    void SetViewMode(int n);
    void layoutClick();
    void bviewtypeClick();
    int currentLayout() const { return CurrentLayout; }
    int currentViewMode() const { return CurrentViewMode; }

    // The View menu's bars, slide show and full screen.
    void viewSBClick();
    void ToolBar5Click();
    void Contentwindowtoolbar1Click();
    void AddressBar1Click();
    void ShowFileListsGrids1Click();
    void ShowFoldersinFileList1Click();
    void SlideShow1Click();
    void Timer2Timer();
    void FullScreen1Click();

    // The address bar.
    void AddAddressEntry(const QString& path);
    void ToolBar2Resize();

    // The file lists' commands.
    QStringList CollectSelectedShellFiles() const;
    void CopySelectedRows(QTreeWidget* view);
    void MoveSelectedRows(QTreeWidget* view);
    void ToolButton24Click();
    void ToolButton7Click();
    void ToolButton28Click();
    void ToolButton29Click();
    void ToolButton33Click();
    void ToolButton40Click();
    void ToolButton27Click();
    void Copysearchedfilestonewfolder1Click();
    void ToolButton26Click();
    void ToolButton42Click();
    void ToolButton8Click();
    void ToolButton9Click();
    void ToolButton10Click();
    void ToolButton31Click();
    void slistColumnClick(int column);
    void selectedlistColumnClick(int column);
    void Refresh1Click();
    void CreateNewTextDocument1Click();
    // The file list's context menu: the items' menu over selected items, PopupShell elsewhere.
    void listContextMenu(const QPoint& at);
    // The menu for the items selected in the file list, made anew each time it opens.
    QMenu* createItemMenu(QWidget* parent);
    // Pastes the files on the desktop clipboard into the folder shown: copied, or moved when
    // they were cut.
    void Paste1Click();
    // A name typed over a file list entry's.
    void renameListedEntry(const QString& path, const QString& newName);
    // A new folder in the folder shown, its name open for editing.
    void Createnewfolder1Click();
    // The properties of the folder shown; showProperties of any entry, in a window of its own.
    void Property1Click();
    void showProperties(const QString& path);
    const FileRowSortState& fileRowSort() const { return FileRowSort; }

    // The search dialog, opened from searchfiles, Searchfiles1 and ToolButton6 over the folder
    // selected in the tree.
    void searchfilesClick();
    TfrmSearchFiles* searchDialog() const { return frmSearchFiles; }
    FileRowList* foundFilesList() override;
    void showFoundFilesPage() override;
    void setSearchRunning(bool running) override { SearchRunning = running; }
    QString searchStartFolder() const override { return SearchStartFolder; }
    std::string ansiCodePage() const override { return m_ansiCodePage; }

    // History.
    void AddToHistory(const QString& path);
    void RebuildHistoryMenu();

    // Next and previous file on the active tab's list.
    void bnextClick();
    void bprevClick();

    QString currentFile() const override { return m_currentFile; }
    void setCurrentFile(const QString& path) override { m_currentFile = path; }
    QWidget* dialogParent() override { return this; }
    const lumetra::ProgramPaths& programPaths() const override { return m_paths; }
    lumetra::PreviewMode currentMode() const { return CurrentMode; }
    bool previewEnabled() const { return PreviewEnabled; }
    lumetra::ViewerKind shownKind() const { return ShownKind; }
    const lumetra::FileTypeTable& fileTypeTable() const { return FileTypeTable; }
    QStringList historyEntries() const;

    // Members the settings and tools dialogs change.
    bool RetainSettings = true;
    lumetra::FileTypeTable FileTypeTable;

    static const QString ProductCaption;
    static const QString HomePageAddress;
    static const QString SupportMailAddress;
    static const QString SupportMailLink;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction.
    void createControls();
    void createToolBar();
    void createFileListTabs();
    void createMenus();
    void createViewMenu(QMenuBar* bar);
    void createAddressBar();
    // A tab holding a toolbar over the rows; returns the toolbar.
    QToolBar* addListPage(QWidget* rows, const QString& caption);
    void createListToolButtons(QToolBar* fileListBar, QToolBar* foundBar, QToolBar* markedBar);
    void addShellMenuCommands();
    void connectEvents();
    // One radio group of menu items, item i applying number i + 1.
    template <std::size_t N>
    void addChoices(QMenu* menu, const char* const (&captions)[N], std::array<QAction*, N>& items,
                    void (TForm1::*apply)(int));
    // Enter, a chosen entry or the go button: the address box's text selected in the tree.
    void addrGo();

    // Start-up and shutdown.
    void FormShow();
    void FormClose();
    // Everything after the settings; false when a data file failed and the rest was skipped.
    bool loadStartupData(const lumetra::Settings& settings);
    bool selectFilterEntry(int index);
    int selectedFilterIndex() const;
    void openCommandLinePath();

    // Viewers.
    void showByMode();
    void invokeViewer(const lumetra::ViewerCall& call);
    // A picture still decoding or an archive still listing is not shown any more.
    void dropPendingViews();
    // Switching the preview off and on around moves and deletes, PreviewEnabled unchanged.
    void previewOff();
    void previewOn();
    void showBlankPanel();
    void setStopControlsEnabled(bool enabled);
    void createMusicPlayer();
    void fillPlaylistMenu(QMenu* menu, const QStringList& names);
    void nextTrack();

    // Copy To and Move To: one message per failure; the count of files done.
    int transferFiles(const QStringList& paths, const QString& target, bool move);
    void reportTransferred(int count, bool move);
    void copyOrMoveShellFiles(bool move);
    void transferSelectedRows(QTreeWidget* view, bool move);
    void moveRowsWithPreviewOff(QTreeWidget* view);
    // Moves the entries to the trash, or deletes them for good once the user agrees.
    void removeListedEntries(const QStringList& paths, bool toTrash);

    // Events of the lists and the tree.
    void listSelectItem();
    void slistSelectItem();
    void selectedlistSelectItem();
    void treeChange(const QString& folder);
    void treeClick();
    void upClick();
    void listFillComplete(int itemCount);
    void filterSelect(int index);
    void applyFilterMask(const QString& mask);
    void stepActiveList(bool forward);
    void prefetchPicture(const QString& path);

    // Commands.
    void HistoryFileClick(const QString& path);
    void Userguide1Click();
    void Asciitable1Click();
    void Gotothehomepage1Click();
    void Emailtome1Click();
    void About1Click();
    void warn(const QString& text);

    const lumetra::ProgramPaths m_paths;
    const QStringList m_arguments;
    TfrmAbout* m_about = nullptr;
    bool m_startedUp = false;
    // What the shutdown may write back: only what the start-up read in full.
    bool m_configRead = false;
    bool m_startUpComplete = false;
    bool m_historyRead = false;

    // State of the preview.
    QString m_currentFile;
    bool PreviewEnabled = true;
    lumetra::PreviewMode CurrentMode = lumetra::PreviewMode::Normal;
    lumetra::ViewerKind ShownKind = lumetra::ViewerKind::None;
    Player ActivePlayer = Player::None;
    // The playlist being played, read when it started, and its track now playing.
    QStringList PlayQueue;
    int PlayIndex = 0;
    // The track now due was not played: the next tick moves on.
    bool SkipTrack = false;
    QString BaseCaption;

    // Settings read at start-up.
    bool KeepHistory = true;
    bool ShowGrid = true;
    int SlideShowSeconds = 4;
    // Decodes file names that are not UTF-8 for the status bar, the caption and the history.
    std::string m_ansiCodePage = "windows-1252";
    int CurrentLayout = 0;
    int CurrentViewMode = 0;
    int SavedLayout = 0;
    // Width of the column of tree and file lists, left or right.
    int m_sideColumnWidth = 225;
    QList<QPointer<QToolBar>> m_panelToolBars;
    bool m_addressGoPending = false;
    lumetra::FilterTable FilterTable;
    lumetra::HistoryList HistoryList;
    FileRowSortState FileRowSort;
    QString SearchStartFolder;
    bool SearchRunning = false;
    TfrmSearchFiles* frmSearchFiles = nullptr;
    TForm4* Form4 = nullptr;

public:
    // Controls, named as the rest of the program refers to them.
    QToolBar* ToolBar1 = nullptr;
    ShellCombo* PTShellCombo1 = nullptr;
    QComboBox* filter = nullptr;
    QToolButton* layout = nullptr;
    QAction* searchfiles = nullptr;
    QAction* Searchfiles1 = nullptr;
    QToolButton* bviewtype = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QComboBox* addr = nullptr;
    QToolButton* ToolButton111 = nullptr;
    QWidget* PanelContent = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelLeft = nullptr;
    QSplitter* Splitter2 = nullptr;
    ShellTree* tree = nullptr;
    QWidget* PanelRight = nullptr;
    QSplitter* Splitter3 = nullptr;
    QWidget* PanelRightTop = nullptr;
    QTabWidget* PageControl1 = nullptr;
    ShellList* list = nullptr;
    FileRowList* slist = nullptr;
    FileRowList* selectedlist = nullptr;
    QToolButton* up = nullptr;
    QToolButton* ToolButton7 = nullptr;  // FileList: Delete
    QToolButton* ToolButton28 = nullptr; // Copy To
    QToolButton* ToolButton29 = nullptr; // Move To
    QToolButton* ToolButton33 = nullptr; // Refresh
    QToolButton* ToolButton24 = nullptr; // Marked files (F4)
    QToolButton* ToolButton40 = nullptr; // Found Files: Select All
    QToolButton* ToolButton27 = nullptr; // Delete
    QToolButton* ToolButton25 = nullptr; // Copy To
    QToolButton* ToolButton26 = nullptr; // Move To
    QToolButton* ToolButton6 = nullptr;  // Search files
    QToolButton* ToolButton42 = nullptr; // Marked Files: Select All
    QToolButton* ToolButton8 = nullptr;  // Delete
    QToolButton* ToolButton9 = nullptr;  // Copy To
    QToolButton* ToolButton10 = nullptr; // Move To
    QToolButton* ToolButton31 = nullptr; // Remove from the list
    QStackedWidget* pcontent = nullptr;
    QLabel* PanelBlank = nullptr;
    TextPanel* PanelRichedit = nullptr;
    RtfPanel* PanelRtf = nullptr;
    HexPanel* PanelHex = nullptr;
    ImagePanel* PanelImg = nullptr;
    ExeReportPanel* PanelPe = nullptr;
    ArchivePanel* PanelZip = nullptr;
    WebPanel* Panelbs = nullptr;
    MediaPanel* PanelWMP = nullptr;
    FaxPanel* PanelFax = nullptr;
    HexDumpCommand* HexDump = nullptr;
    StatusPanels* StatusBar1 = nullptr;

    QMenu* FileMenu = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Ascii1 = nullptr;
    QAction* Hex1 = nullptr;
    QAction* Previousfile1 = nullptr;
    QAction* Nextfile1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* EnablePreview1 = nullptr;
    QAction* SaveafileasHEXmode1 = nullptr;
    QActionGroup* ModeGroup = nullptr;
    QMenu* Media1 = nullptr;
    QAction* ModifyPlayList1 = nullptr;
    QMenu* PlayPlayList1 = nullptr;
    QAction* Stopplay1 = nullptr;
    QToolButton* playlist = nullptr; // the main toolbar's playlists, menu PopupPlaylist
    QMenu* PopupPlaylist = nullptr;
    QAction* stop = nullptr; // the main toolbar's "Stop play"
    MusicPlayer* mp = nullptr;
    QTimer* Timer1 = nullptr; // moves on past tracks that could not be played

    QAction* viewSB = nullptr;
    QAction* ToolBar5 = nullptr;
    QAction* Contentwindowtoolbar1 = nullptr;
    QAction* AddressBar1 = nullptr;
    QAction* ShowFileListsGrids1 = nullptr;
    QAction* ShowFoldersinFileList1 = nullptr;
    QAction* SlideShow1 = nullptr;
    QAction* FullScreen1 = nullptr;
    QMenu* PopupLayout = nullptr;
    QMenu* PopupViewType = nullptr;
    QMenu* PopupShell = nullptr;
    std::array<QAction*, 7> menuL{};   // layout button's menu
    std::array<QAction*, 7> menuV{};   // View menu
    std::array<QAction*, 5> menuPP{};  // Views button's menu
    std::array<QAction*, 5> menuVV{};  // View menu
    std::array<QAction*, 5> ShellPP{}; // the file list's context menu
    QTimer* Timer2 = nullptr;          // slide show
    TFullScreen* FullScreen = nullptr;
};
