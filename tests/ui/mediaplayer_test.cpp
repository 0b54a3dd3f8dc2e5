/*
 * Exercises MediaPlayer against the suite's media files: the order of its play-state, end and
 * failure signals, where the position rests after end, pause and stop, what a second open or Close
 * leaves behind, how unplayable files are reported, what an audio file shows, and how the
 * controls, the picture and the context menu drive it. EventLog turns the signals into strings
 * such as "state 0>2", in which, as the tests show, 0 is Stopped, 1 Paused and 2 Playing. The last
 * test checks MediaPicture's fitting on its own.
 */
#include "tests/ui/mediafixture.h"
#include "widgets/mediacontrolbar.h"
#include "widgets/mediapicture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The player's signals in the order they came, e.g. "state 0>2", "end", "failed".
struct EventLog {
    // m_context is the receiver of every connection, so they end when the log does and the lambdas
    // never write to a destroyed list.
    explicit EventLog(MediaPlayer& player) {
        QObject::connect(
            &player, &MediaPlayer::PlayStateChange, &m_context,
            [this](int from, int to) { events << QString("state %1>%2").arg(from).arg(to); });
        QObject::connect(&player, &MediaPlayer::EndOfStream, &m_context,
                         [this] { events << "end"; });
        QObject::connect(&player, &MediaPlayer::openFailed, &m_context,
                         [this](const QString&) { events << "failed"; });
    }
    // Declared before m_context, so it is destroyed only after the connections are gone.
    QStringList events;

private:
    QObject m_context; // ends the connections with the log
};

// Reads the links in /proc/self/fd, each naming something the process has open, and compares their
// targets with the canonical path; System widens the listing to descriptors whose targets are not
// plain files.
bool holdsOpen(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds("/proc/self/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    return false;
}

using MediaPlayerTest = MediaFixture;

TEST_F(MediaPlayerTest, PlaysAtOnceAndStaysOnTheLastFrameAtTheEnd) {
    auto player = shownPlayer();
    EventLog log(*player);
    QSignalSpy frame(player.get(), &MediaPlayer::firstFrameShown);
    QSignalSpy end(player.get(), &MediaPlayer::EndOfStream);
    open(*player, file("clip.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // firstFrameShown may already have come while waiting for Playing, so a count of one is
    // accepted without another wait.
    EXPECT_TRUE(frame.count() == 1 || frame.wait(10000));
    EXPECT_EQ(player->videoSize(), QSize(64, 48));
    EXPECT_TRUE(player->statusText().contains("Playing | H264 / AAC | 64 x 48"))
        << player->statusText().toStdString();

    ASSERT_TRUE(end.wait(10000));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Stopped));
    EXPECT_EQ(log.events, QStringList({"state 0>2", "end", "state 2>0"}));
    // Not rewound: the last frame stays, and the position at the end.
    EXPECT_GT(player->position(), 0.8);
    EXPECT_EQ(player->videoSize(), QSize(64, 48));
    EXPECT_TRUE(isColourful(player->grabPicture()));
    // Still one: reaching the end does not count as a new first frame.
    EXPECT_EQ(frame.count(), 1);
}

TEST_F(MediaPlayerTest, APausedFileDoesNotEndAndPlaysOnToTheEnd) {
    auto player = shownPlayer();
    EventLog log(*player);
    QSignalSpy end(player.get(), &MediaPlayer::EndOfStream);
    open(*player, file("clip.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    player->Pause();
    EXPECT_EQ(player->playState(), MediaPlayer::Paused);
    // Longer than the whole clip.
    EXPECT_FALSE(end.wait(1500));
    EXPECT_EQ(player->playState(), MediaPlayer::Paused);
    player->Play();
    EXPECT_EQ(player->playState(), MediaPlayer::Playing);
    ASSERT_TRUE(end.wait(10000));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Stopped));
    EXPECT_EQ(log.events, QStringList({"state 0>2", "state 2>1", "state 1>2", "end", "state 2>0"}));
}

TEST_F(MediaPlayerTest, StopGoesBackToTheStartAndPlayStartsOver) {
    auto player = shownPlayer();
    EventLog log(*player);
    open(*player, file("long.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // Lets some playback pass first, so the rewind below is measurable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.3; }, 10000));
    player->Stop();
    EXPECT_EQ(player->playState(), MediaPlayer::Stopped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() < 0.05; }, 10000));
    player->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() > 0.1; }, 10000));
    EXPECT_EQ(log.events, QStringList({"state 0>2", "state 2>0", "state 0>2"}));

    // At the end, play starts the file over.
    QSignalSpy end(player.get(), &MediaPlayer::EndOfStream);
    open(*player, file("clip.mp4"));
    ASSERT_TRUE(end.wait(10000));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Stopped));
    player->Play();
    EXPECT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // Below 0.9 of a one-second clip means playing restarted from the start instead of staying at
    // the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->position() < 0.9; }, 10000));
}

TEST_F(MediaPlayerTest, ASecondOpenReplacesTheFirstWithoutItsEvents) {
    auto player = shownPlayer();
    open(*player, file("clip.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // The log is made only now, so the first file's own start is not recorded.
    EventLog log(*player);
    QSignalSpy end(player.get(), &MediaPlayer::EndOfStream);
    open(*player, file("long.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // The first clip would have ended by then.
    EXPECT_FALSE(end.wait(1500));
    EXPECT_EQ(log.events, QStringList({"state 2>0", "state 0>2"}));
    EXPECT_EQ(player->videoSize(), QSize(80, 60));
    EXPECT_GT(player->duration(), 3.5);
}

TEST_F(MediaPlayerTest, CloseReleasesTheFile) {
    auto player = shownPlayer();
    open(*player, file("long.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    ASSERT_TRUE(holdsOpen(file("long.mp4")));
    EventLog log(*player);
    player->Close();
    EXPECT_EQ(player->playState(), MediaPlayer::Stopped);
    // Polled, as the file may be let go some time after Close returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !holdsOpen(file("long.mp4")); }, 10000));
    EXPECT_TRUE(player->videoSize().isEmpty());
    EXPECT_EQ(player->duration(), 0);
    EXPECT_EQ(log.events, QStringList({"state 2>0"}));
}

// Each is reported, the player stays stopped, and plays a good file afterwards.
TEST_F(MediaPlayerTest, FilesThatCannotBePlayedAreReported) {
    const QString fifo = file("pipe.mp4");
    // The folder lasts the whole suite, so a leftover pipe is removed first; mkfifo fails when the
    // name exists.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(folder()).mkdir("folder.mp4");
    const QString cases[] = {file("notes.mp4"), file("cut.mp4"), file("missing.mp4"), fifo,
                             file("folder.mp4")};
    auto player = shownPlayer();
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // A fresh log and spy per case, so each case must give exactly one failed event and no
        // state change.
        EventLog log(*player);
        QSignalSpy failed(player.get(), &MediaPlayer::openFailed);
        open(*player, path);
        // The failure may be signalled during open itself, before waiting starts.
        ASSERT_TRUE(failed.count() == 1 || failed.wait(10000));
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        EXPECT_EQ(log.events, QStringList({"failed"}));
        EXPECT_EQ(player->playState(), MediaPlayer::Stopped);
        EXPECT_TRUE(player->statusText().startsWith("Cannot play: "));
    }
    open(*player, file("clip.mp4"));
    EXPECT_TRUE(waitForState(*player, MediaPlayer::Playing));
}

TEST_F(MediaPlayerTest, AnAudioFileShowsItsCoverOrElseItsTags) {
    auto player = shownPlayer();
    open(*player, file("tags.mp3"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // The file's name shows until mpv has read the tags.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return player->tagText() == "Tiny Tune\nTest Artist\nTest Album"; }, 10000))
        << player->tagText().toStdString();
    // An audio file without a cover has no video size.
    EXPECT_TRUE(player->videoSize().isEmpty());

    QSignalSpy frame(player.get(), &MediaPlayer::firstFrameShown);
    open(*player, file("cover.mp3"));
    ASSERT_TRUE(frame.wait(10000));
    EXPECT_EQ(player->videoSize(), QSize(32, 32));
    EXPECT_TRUE(player->tagText().isEmpty());
    const QImage cover = player->grabPicture();
    ASSERT_FALSE(cover.isNull());
    // The centre of the cover must be red, as cover.png is filled red.
    EXPECT_GT(qRed(cover.pixel(cover.width() / 2, cover.height() / 2)), 200);
}

TEST_F(MediaPlayerTest, VolumeAndMuteAreKeptForTheNextPlayer) {
    {
        auto first = shownPlayer();
        first->controls()->volumeSlider->setValue(40);
        first->controls()->muteButton->click();
        EXPECT_EQ(first->volume(), 40);
        EXPECT_TRUE(first->isMuted());
    }
    auto second = shownPlayer();
    EXPECT_EQ(second->volume(), 40);
    EXPECT_TRUE(second->isMuted());
    EXPECT_EQ(second->controls()->volumeSlider->value(), 40);
    EXPECT_TRUE(second->controls()->muteButton->isChecked());
    // Puts the kept values back, as they would otherwise carry into later tests' players.
    second->setVolume(100);
    second->setMuted(false);
}

TEST_F(MediaPlayerTest, ThePictureAndTheMenuControlPlayback) {
    auto player = shownPlayer();
    open(*player, file("long.mp4"));
    ASSERT_TRUE(waitForState(*player, MediaPlayer::Playing));
    // A left click on the picture toggles between pause and play.
    QTest::mouseClick(player->picture(), Qt::LeftButton);
    EXPECT_EQ(player->playState(), MediaPlayer::Paused);
    QTest::mouseClick(player->picture(), Qt::LeftButton);
    EXPECT_EQ(player->playState(), MediaPlayer::Playing);

    std::unique_ptr<QMenu> menu(player->makeContextMenu(nullptr));
    menu->findChild<QAction*>("stop")->trigger();
    EXPECT_EQ(player->playState(), MediaPlayer::Stopped);
    // A second menu is built for the mute check; its action must start unchecked, as the player is
    // not muted yet.
    menu.reset(player->makeContextMenu(nullptr));
    QAction* mute = menu->findChild<QAction*>("mute");
    EXPECT_FALSE(mute->isChecked());
    mute->trigger();
    EXPECT_TRUE(player->isMuted());
    EXPECT_TRUE(player->controls()->muteButton->isChecked());
    // Unmuted again, since mute is kept for the next player.
    player->setMuted(false);
}

// The picture at its own size, centred, or fitted down keeping its aspect.
TEST_F(MediaPlayerTest, TheVideoIsFittedDownOnly) {
    // In a 320x200 picture, 64x48 is centred unscaled at (128, 76); 1280x720 is scaled by
    // min(320/1280, 200/720) = 0.25 to 320x180 and centred at y 10; 100x400 by min(3.2, 0.5) = 0.5
    // to 50x200 at x 135; an empty size gives an empty rect.
    const struct {
        QSize video;
        QRect shown;
    } cases[] = {
        {{64, 48}, {128, 76, 64, 48}},
        {{1280, 720}, {0, 10, 320, 180}},
        {{100, 400}, {135, 0, 50, 200}},
        {{}, {}},
    };
    MediaPicture picture(nullptr, nullptr);
    picture.resize(320, 200);
    for (const auto& each : cases) {
        picture.setVideoSize(each.video);
        EXPECT_EQ(picture.videoRect(), each.shown);
    }
}

} // namespace
