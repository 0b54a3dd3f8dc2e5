#include "app/form1.h"
#include "core/playlists/playlistindex.h"
#include "loaders/localpath.h"
#include "tools/playlists/playlistmanager.h"
#include "widgets/musicplayer.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QMenu>
#include <QTimer>

// The playlists' music: a playlist chosen from the Music menu or the toolbar plays its tracks
// one after the other, from the first again after the last, until "Stop play". A track that
// cannot be played is passed over at the next tick of Timer1.

namespace {

QStringList playlistNames(const lumetra::PlaylistIndex& index) {
    QStringList names;
    for (const lumetra::PlaylistIndex::Entry& entry : index.entries)
        names << QString::fromStdString(entry.name);
    return names;
}

// The file name's extension from its last dot, dot included; empty without a dot.
QString trackExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

void TForm1::createMusicPlayer() {
    mp = new MusicPlayer(this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The next track starts as the last one ends, not at the next tick.
    connect(mp, &MusicPlayer::trackEnded, this, [this] {
        if (!Timer1->isActive())
            return;
        Timer1->start();
        nextTrack();
    });
    connect(mp, &MusicPlayer::trackFailed, this, [this] {
        setStopControlsEnabled(false);
        SkipTrack = true;
    });
}

void TForm1::ModifyPlayList1Click() {
    if (Form4 == nullptr)
        Form4 = new TForm4(m_paths.PlaylistIndexPath, [this] { LoadPlaylistMenus(); }, this);
    Form4->exec();
}

void TForm1::LoadPlaylistMenus() {
    const auto index = lumetra::PlaylistIndex::load(m_paths.PlaylistIndexPath);
    const QStringList names = index ? playlistNames(*index) : QStringList();
    fillPlaylistMenu(PlayPlayList1, names);
    fillPlaylistMenu(PopupPlaylist, names);
}

void TForm1::fillPlaylistMenu(QMenu* menu, const QStringList& names) {
    menu->clear();
    for (int k = 0; k < names.size(); ++k) {
        // A name's "&" is shown, not taken for a shortcut mark.
        QAction* item = menu->addAction(QString(names[k]).replace('&', "&&"));
        connect(item, &QAction::triggered, this, [this, k] { PlaylistMenuClick(k); });
    }
}

void TForm1::PlaylistMenuClick(int k) {
    const auto index = lumetra::PlaylistIndex::load(m_paths.PlaylistIndexPath);
    if (!index) {
        UserDialogs::message(this, QString::fromStdString(index.error().message));
        return;
    }
    const std::optional<std::uint32_t> number = index->number(static_cast<std::size_t>(k));
    if (!number) {
        if (static_cast<std::size_t>(k) < index->entries.size())
            UserDialogs::message(this, QString("The playlist \"%1\" has no valid number in %2.")
                                           .arg(QString::fromStdString(index->entries[k].name),
                                                fromLocalPath(m_paths.PlaylistIndexPath.string())));
        return;
    }
    const auto tracks =
        lumetra::readPlaylistTracks(lumetra::playlistFilePath(m_paths.PlaylistIndexPath, *number));
    if (!tracks) {
        UserDialogs::message(this, QString::fromStdString(tracks.error().message));
        return;
    }
    if (tracks->empty()) {
        UserDialogs::message(this, "No files in this playlist.");
        return;
    }
    QStringList queue;
    for (const std::string& track : *tracks)
        queue << fromLocalPath(track);
    SkipTrack = false;
    stopClick();
    PlayQueue = queue;
    PlayIndex = 0;
    PlayTrack(PlayQueue[0]);
    Timer1->start();
}

void TForm1::PlayTrack(const QString& path) {
    // As the playlists were kept: these extensions, exactly so written, and no others.
    static const QStringList accepted{".mp3", ".wav", ".midi", ".mid", ".wma"};
    if (!accepted.contains(trackExtension(path))) {
        SkipTrack = true;
        return;
    }
    if (!mp->play(path)) {
        setStopControlsEnabled(false);
        SkipTrack = true;
        return;
    }
    setStopControlsEnabled(true);
    SkipTrack = false;
    ActivePlayer = Player::MusicPlayer;
}

void TForm1::Timer1Timer() {
    if (!SkipTrack && mp->isPlaying())
        return;
    nextTrack();
}

void TForm1::nextTrack() {
    if (PlayQueue.isEmpty())
        return;
    PlayIndex = PlayIndex + 1 >= PlayQueue.size() ? 0 : PlayIndex + 1;
    PlayTrack(PlayQueue[PlayIndex]);
}
