#include "tests/ui/mediafixture.h"
#include "tests/ui/recordinghost.h"
#include "viewers/media/mediapanel.h"

#include <QDir>

namespace {

using MediaPanelTest = MediaFixture;

// The panel plays what it is given and passes the player's signals on, leaving the status bar
// and the front panel to the main window.
TEST_F(MediaPanelTest, PlaysTheFileAndPassesTheSignalsOn) {
    RecordingHost host;
    MediaPanel panel(&host, nullptr);
    panel.resize(320, 280);
    panel.show();
    EXPECT_EQ(panel.objectName(), "PanelWMP");
    // No player, and so no mpv, until something is played.
    EXPECT_EQ(panel.wmp, nullptr);
    QSignalSpy states(&panel, &MediaPanel::wmpPlayStateChange);
    QSignalSpy end(&panel, &MediaPanel::wmpEndOfStream);
    ASSERT_TRUE(panel.showFile(file("clip.mp4")));
    EXPECT_EQ(panel.wmp->parentWidget(), &panel);
    ASSERT_TRUE(end.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.count() == 2; }, 10000));
    EXPECT_EQ(states.at(0), QVariantList({0, 2}));
    EXPECT_EQ(states.at(1), QVariantList({2, 0}));
    EXPECT_TRUE(host.m_panels.isEmpty());
    EXPECT_EQ(host.m_front, nullptr);

    QSignalSpy failed(&panel, &MediaPanel::wmpOpenFailed);
    ASSERT_TRUE(panel.showFile(file("notes.mp4")));
    EXPECT_TRUE(failed.wait(10000));
}

TEST_F(MediaPanelTest, AFolderIsRefusedAtOnce) {
    RecordingHost host;
    MediaPanel panel(&host, nullptr);
    QDir(folder()).mkdir("album.mp3");
    QSignalSpy failed(&panel, &MediaPanel::wmpOpenFailed);
    EXPECT_FALSE(panel.showFile(file("album.mp3")));
    EXPECT_EQ(panel.wmp, nullptr);
    EXPECT_EQ(failed.count(), 0);
}

} // namespace
