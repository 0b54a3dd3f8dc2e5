// Playlists played from the main window's menus: the loop over the tracks, the tracks passed
// over, an empty playlist, and the media view taking over from the music.
#include "ffmpegfiles.h"
#include "mainwindowfixture.h"
#include "widgets/mediaplayer.h"
#include "widgets/musicplayer.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

namespace {

// This fixture builds on the main-window fixture. It writes tone files and playlist files before
// start(), so the playlist menus are built from them.
class PlaylistsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Sound goes to the "null" output, so tracks play and move on without a sound device.
        MediaPlayer::setAudioOutputs("null");
    }

    QString makeTone(const QString& name, double seconds) {
        // A failed write is recorded as a test failure, but the path is still returned so the test
        // can go on.
        const QString path = files() + '/' + name;
        EXPECT_TRUE(::makeTone(path, seconds));
        return path;
    }
    // The index and the list files, written before the window starts.
    void writePlaylists(const std::vector<std::pair<std::string, QStringList>>& playlists) {
        // Index lines alternate name and number. For example, {{"Party", {}}, {"Rock", {rock}}}
        // writes "Party", "1", "Rock", "2" to lindex.txt, an empty m1.txt, and an m2.txt holding
        // the rock path.
        std::vector<std::string> index;
        int number = 1;
        for (const auto& [name, tracks] : playlists) {
            index.push_back(name);
            index.push_back(std::to_string(number));
            std::vector<std::string> lines;
            for (const QString& track : tracks)
                lines.push_back(track.toStdString());
            // Each list file is named with the same number written beside its name in the index.
            writeLines(("mlist/m" + std::to_string(number) + ".txt").c_str(), lines);
            ++number;
        }
        writeLines("mlist/lindex.txt", index);
    }
    static QStringList captions(const QMenu* menu) {
        QStringList result;
        for (const QAction* item : menu->actions())
            result << item->text();
        return result;
    }
};

TEST_F(PlaylistsTest, ThreeTracksLoopUntilStopPlayAndUnplayableOnesArePassedOver) {
    const QString one = makeTone("one.mp3", 0.3);
    const QString two = makeTone("two.wav", 0.3);
    // This is the same tone under an upper-case name; the playback check below expects it to be
    // passed over.
    const QString shouting = makeTone("SONG.MP3", 0.3);
    const QString three = makeTone("three.mp3", 0.3);
    writePlaylists({{"Party & Friends", {one, two, shouting, three}}});
    TForm1& form = start();
    // A single & in a Qt action text marks a mnemonic, so a literal ampersand in the playlist name
    // shows as "&&".
    ASSERT_EQ(captions(form.PlayPlayList1), QStringList{"Party && Friends"});
    EXPECT_EQ(captions(form.PopupPlaylist), QStringList{"Party && Friends"});

    QStringList played;
    QObject::connect(form.mp, &MusicPlayer::trackStarted,
                     [&](const QString& path) { played << path; });
    form.PlayPlayList1->actions().first()->trigger();
    EXPECT_EQ(form.activePlayer(), TForm1::Player::MusicPlayer);
    EXPECT_TRUE(form.stop->isEnabled() && form.Stopplay1->isEnabled());
    // One, two, (SONG.MP3 passed over), three, one again.
    ASSERT_TRUE(waitFor([&] { return played.size() >= 4; })) << played.join(' ').toStdString();
    EXPECT_EQ(played.mid(0, 4), (QStringList{one, two, three, one}));

    form.Stopplay1->trigger();
    EXPECT_FALSE(form.stop->isEnabled());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_FALSE(form.mp->isPlaying());
}

TEST_F(PlaylistsTest, EmptyPlaylistLeavesTheOtherPlayingAndRockPlaysItsOwnList) {
    const QString rock = makeTone("rock.mp3", 30);
    writePlaylists({{"Party", {}}, {"Rock", {rock}}});
    TForm1& form = start();
    ASSERT_EQ(captions(form.PlayPlayList1), (QStringList{"Party", "Rock"}));

    // Index 1 is "Rock", because both menus list the playlists in index order.
    form.PopupPlaylist->actions().at(1)->trigger();
    EXPECT_EQ(form.playQueue(), QStringList{rock});
    ASSERT_TRUE(form.mp->isPlaying());

    // Index 0 is the empty "Party" list. It must only report, and leave Rock's queue, timer and
    // playback running.
    form.PlayPlayList1->actions().at(0)->trigger();
    EXPECT_EQ(m_messages.value(0), "No files in this playlist.");
    EXPECT_TRUE(form.mp->isPlaying());
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.playQueue(), QStringList{rock});
}

TEST_F(PlaylistsTest, AVideoPreviewedStopsTheMusic) {
    const QString rock = makeTone("rock.mp3", 30);
    const QString tone = makeTone("preview.mp3", 30);
    writePlaylists({{"Rock", {rock}}});
    TForm1& form = start();
    form.PlayPlayList1->actions().first()->trigger();
    ASSERT_TRUE(form.mp->isPlaying());

    // Previewing a file hands over to the media panel, which stops the music and its timer but
    // keeps Stop enabled.
    form.setCurrentFile(tone);
    form.PreviewCurrentFile();
    EXPECT_FALSE(form.mp->isPlaying());
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.activePlayer(), TForm1::Player::MediaPanel);
    EXPECT_TRUE(form.stop->isEnabled());
}

TEST_F(PlaylistsTest, SpoiltNumberLineIsToldInsteadOfPlaying) {
    // "x1" is not a number, so triggering the list must give exactly one message naming the list,
    // and start no timer.
    writeLines("mlist/lindex.txt", {"Jazz", "x1"});
    TForm1& form = start();
    form.PlayPlayList1->actions().first()->trigger();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("The playlist \"Jazz\" has no valid number"));
    EXPECT_FALSE(form.Timer1->isActive());
}

} // namespace
