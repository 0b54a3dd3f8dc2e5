#include "tests/ui/mediafixture.h"

namespace {

// Run on an X server (CTest starts each under xvfb-run), where Mesa makes OpenGL contexts.
using MediaOpenGlTest = MediaFixture;

TEST_F(MediaOpenGlTest, TheVideoIsDrawnThroughOpenGlAndStaysAtTheEnd) {
    auto player = shownPlayer();
    ASSERT_TRUE(player->usesOpenGl()) << "no OpenGL context could be made";
    QSignalSpy frame(player.get(), &MediaPlayer::firstFrameShown);
    QSignalSpy end(player.get(), &MediaPlayer::EndOfStream);
    QSignalSpy failed(player.get(), &MediaPlayer::openFailed);
    open(*player, file("clip.mp4"));
    ASSERT_TRUE(frame.wait(10000));
    EXPECT_EQ(player->videoSize(), QSize(64, 48));
    ASSERT_TRUE(end.wait(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playState() == MediaPlayer::Stopped; }));
    EXPECT_TRUE(isColourful(player->grabPicture()));
    EXPECT_EQ(failed.count(), 0);
}

// Opened before the window is shown: the load waits for the renderer, which comes with the
// window, so the video is not lost.
TEST_F(MediaOpenGlTest, AFileOpenedBeforeTheWindowShowsKeepsItsVideo) {
    MediaPlayer player;
    player.resize(320, 280);
    QSignalSpy frame(&player, &MediaPlayer::firstFrameShown);
    open(player, file("long.mp4"));
    EXPECT_EQ(player.playState(), MediaPlayer::Stopped);
    player.show();
    ASSERT_TRUE(frame.wait(10000));
    EXPECT_EQ(player.videoSize(), QSize(80, 60));
    EXPECT_TRUE(isColourful(player.grabPicture()));
}

} // namespace
