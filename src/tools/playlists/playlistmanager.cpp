/*
 * Runs the playlist manager dialog: the upper list shows the playlists of the index file, and the
 * lower list shows the tracks of the playlist selected in it. Selecting a playlist derives
 * CurrentListFileName from the number held in the upper list's hidden column. That path decides
 * which track buttons are enabled and is the file fillTracks reads. Every edit is written straight
 * to the index or list file, and the views are then reloaded from disk so they show what the files
 * hold; edits to the playlists themselves also call m_loadPlaylistMenus afterwards.
 */
#include "tools/playlists/playlistmanager.h"

#include "core/config/linefile.h"
#include "core/io/atomicfile.h"
#include "core/playlists/m3uplaylist.h"
#include "core/playlists/playlistindex.h"
#include "loaders/localpath.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both lists are flat, whole-row, read-only views; only the selection mode differs between them.
QTreeWidget* makeListView(const QStringList& columns, QAbstractItemView::SelectionMode selection,
                          QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    view->setRootIsDecorated(false);
    view->setHeaderLabels(columns);
    view->setSelectionMode(selection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QString fromBytes(const std::string& bytes) {
    return fromLocalPath(bytes);
}

} // namespace

TForm4::TForm4(std::filesystem::path indexPath, std::function<void()> loadPlaylistMenus,
               QWidget* parent)
    : QDialog(parent), IndexFileName(std::move(indexPath)),
      m_loadPlaylistMenus(std::move(loadPlaylistMenus)) {
    setObjectName("Form4");
    setWindowTitle("Music List Manage");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    ListView1 = makeListView({"Available playlist", "FileNumber"},
                             QAbstractItemView::SingleSelection, splitter);
    ListView1->setObjectName("ListView1");
    // Column 1 holds each playlist's number line, which ListView1SelectItem parses; it is kept out
    // of sight.
    ListView1->setColumnHidden(1, true);
    ListView2 =
        makeListView({"Files in playlist "}, QAbstractItemView::ExtendedSelection, splitter);
    ListView2->setObjectName("ListView2");

    auto button = [this](const char* name, const QString& caption) {
        auto* pushButton = new QPushButton(caption, this);
        pushButton->setObjectName(name);
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    Button1 = button("Button1", "Create New List");
    Button2 = button("Button2", "Remove List");
    Button7 = button("Button7", "Modify List Name");
    addfile = button("addfile", "Add File to List");
    removefile = button("removefile", "Remove File From List");
    import = button("import", "Import from *.m3u");
    import->setToolTip("Import files form winamp's playlist");
    Button6 = button("Button6", "Close");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* pushButton : {Button1, Button2, Button7, addfile, removefile, import})
        buttons->addWidget(pushButton);
    buttons->addStretch();
    buttons->addWidget(Button6);
    auto* layout = new QGridLayout(this);
    layout->addWidget(splitter, 0, 0);
    layout->addLayout(buttons, 0, 1);
    setFixedSize(560, 420);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm4::ListView1SelectItem);
    connect(ListView2, &QTreeWidget::itemSelectionChanged, this, &TForm4::ListView2SelectItem);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TForm4::Button7Click);
    connect(addfile, &QPushButton::clicked, this, &TForm4::addfileClick);
    connect(removefile, &QPushButton::clicked, this, &TForm4::removefileClick);
    connect(import, &QPushButton::clicked, this, &TForm4::importClick);
    connect(Button6, &QPushButton::clicked, this, &TForm4::Button6Click);
    // Runs after every button exists, since it enables or disables Button2, Button7, addfile,
    // import and removefile; with nothing selected they all start disabled.
    ListView1SelectItem();
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Each showing starts from a fresh read of the index with no playlist chosen, so the track view
// starts empty and the track buttons start disabled.
void TForm4::FormShow() {
    fillPlaylists();
    CurrentListFileName.clear();
    ListView2->clear();
    ListView1SelectItem();
}

// Rows are added in index order, so a row's position in ListView1 is the entry's index that
// Button2Click and Button7Click pass on. The label puts the 1-based position before the name, as
// in "1:Rock" for the first entry. If the index cannot be loaded, the list stays empty and the
// error is shown.
void TForm4::fillPlaylists() {
    ListView1->clear();
    const auto index = lumetra::PlaylistIndex::load(IndexFileName);
    if (!index) {
        told(QString::fromStdString(index.error().message));
        return;
    }
    for (std::size_t k = 0; k < index->entries.size(); ++k) {
        const auto& entry = index->entries[k];
        new QTreeWidgetItem(ListView1, {QString::number(k + 1) + ':' + fromBytes(entry.name),
                                        fromBytes(entry.numberLine)});
    }
}

// Reads the tracks from the list file each time, one row per line; with no playlist selected it
// only clears the view.
void TForm4::fillTracks() {
    ListView2->clear();
    if (CurrentListFileName.empty())
        return;
    const auto tracks = lumetra::readPlaylistTracks(CurrentListFileName);
    if (!tracks) {
        told(QString::fromStdString(tracks.error().message));
        return;
    }
    for (const std::string& track : *tracks)
        new QTreeWidgetItem(ListView2, {fromBytes(track)});
}

// Selecting nothing, or a row whose number line does not parse, leaves CurrentListFileName empty,
// which disables adding and importing and empties the track view.
void TForm4::ListView1SelectItem() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    Button2->setEnabled(!selected.isEmpty());
    Button7->setEnabled(!selected.isEmpty());
    CurrentListFileName.clear();
    if (!selected.isEmpty()) {
        // The hidden column holds the number line as the index has it.
        if (const auto number =
                lumetra::parsePlaylistNumber(localPath(selected[0]->text(1)).string()))
            CurrentListFileName = lumetra::playlistFilePath(IndexFileName, *number);
    }
    // Tracks are written only to the list of a playlist that is selected and exists.
    addfile->setEnabled(!CurrentListFileName.empty());
    import->setEnabled(!CurrentListFileName.empty());
    fillTracks();
    ListView2SelectItem();
}

// Removing needs both a selected playlist and at least one selected track.
void TForm4::ListView2SelectItem() {
    removefile->setEnabled(!CurrentListFileName.empty() && !ListView2->selectedItems().isEmpty());
}

// An empty name creates nothing, but the menus are still rebuilt; a failed create is reported and
// the list is reloaded either way.
void TForm4::Button1Click() {
    const QString name = UserDialogs::askText(this, "Create new list",
                                              "Please input a new playlist name:", "New List");
    if (name.isEmpty()) {
        m_loadPlaylistMenus();
        return;
    }
    if (const auto created = lumetra::createPlaylist(IndexFileName, localPath(name).string());
        !created)
        told(QString::fromStdString(created.error().message));
    fillPlaylists();
    // fillPlaylists drops the selection, so this brings CurrentListFileName and the buttons back
    // in line with it.
    ListView1SelectItem();
    m_loadPlaylistMenus();
}

void TForm4::Button2Click() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const int k = ListView1->indexOfTopLevelItem(selected[0]);
    if (const auto removed = lumetra::removePlaylist(IndexFileName, static_cast<std::size_t>(k));
        !removed)
        told(QString::fromStdString(removed.error().message));
    fillPlaylists();
    ListView1SelectItem();
    m_loadPlaylistMenus();
}

// The row is taken before the name is asked for; an empty name renames nothing but still rebuilds
// the menus.
void TForm4::Button7Click() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const int k = ListView1->indexOfTopLevelItem(selected[0]);
    const QString name = UserDialogs::askText(this, "Modify list name",
                                              "Please input a new playlist name:", "New List Name");
    if (name.isEmpty()) {
        m_loadPlaylistMenus();
        return;
    }
    if (const auto renamed = lumetra::renamePlaylist(IndexFileName, static_cast<std::size_t>(k),
                                                     localPath(name).string());
        !renamed)
        told(QString::fromStdString(renamed.error().message));
    fillPlaylists();
    ListView1SelectItem();
    m_loadPlaylistMenus();
}

// Rewrites the whole list file as its current lines followed by the new ones, e.g. 3 existing and
// 2 new tracks give a 5-line file. If the file cannot be read first, nothing is written, so the
// existing tracks are not overwritten.
void TForm4::appendTracks(const std::vector<std::string>& tracks) {
    auto lines = lumetra::readPlaylistTracks(CurrentListFileName);
    if (!lines) {
        told(QString::fromStdString(lines.error().message));
        return;
    }
    std::vector<std::string> all = *lines;
    all.insert(all.end(), tracks.begin(), tracks.end());
    if (const auto saved = lumetra::writeLineFile(CurrentListFileName, all); !saved)
        told(QString::fromStdString(saved.error().message));
    // Reloads from the file so the view matches what was saved, also when the write failed.
    fillTracks();
    ListView2SelectItem();
}

void TForm4::addfileClick() {
    if (CurrentListFileName.empty())
        return;
    const QStringList files = UserDialogs::openFileNames(
        this, {"Select Music files",
               "Music(*.mp3,*.wav,*.wma,*.midi) (*.mp3 *.wav *.wma *.midi *.mid)", true});
    std::vector<std::string> tracks;
    for (const QString& file : files)
        tracks.push_back(localPath(QFileInfo(file).absoluteFilePath()).string());
    if (!tracks.empty())
        appendTracks(tracks);
}

void TForm4::removefileClick() {
    if (CurrentListFileName.empty())
        return;
    std::vector<std::string> kept;
    // Deletes from the bottom up so that removing a row does not shift the rows still to be
    // checked.
    for (int row = ListView2->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = ListView2->topLevelItem(row);
        if (item->isSelected())
            delete item;
    }
    // The rows left are written back in their order, each converted back to local form with
    // localPath.
    for (int row = 0; row < ListView2->topLevelItemCount(); ++row)
        kept.push_back(localPath(ListView2->topLevelItem(row)->text(0)).string());
    if (const auto saved = lumetra::writeLineFile(CurrentListFileName, kept); !saved)
        told(QString::fromStdString(saved.error().message));
    fillTracks();
    ListView2SelectItem();
}

void TForm4::importClick() {
    if (CurrentListFileName.empty())
        return;
    const QStringList chosen = UserDialogs::openFileNames(
        this, {QString(), "Winamp playlist(*.m3u) (*.m3u *.m3u8)", false});
    if (chosen.isEmpty())
        return;
    // Only the first file chosen is imported; its folder is passed to m3uTracks along with its
    // contents.
    const std::filesystem::path m3u = localPath(chosen[0]);
    const auto bytes = lumetra::readWholeFile(m3u);
    if (!bytes) {
        told(QString::fromStdString(bytes.error().message));
        return;
    }
    appendTracks(lumetra::m3uTracks(*bytes, m3u.parent_path()));
}

void TForm4::Button6Click() {
    // Both views are emptied on closing; FormShow refills them on the next showing.
    ListView1->clear();
    ListView2->clear();
    close();
}

// Shows the failure text in a message box; the result is false in every case.
bool TForm4::told(const QString& failure) {
    UserDialogs::message(this, failure);
    return false;
}
