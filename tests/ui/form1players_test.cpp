// The media and fax views as the main window drives them: the stop controls following the
// player, a second media file taking the first one's place, the errors on the blank panel.
#include "ffmpegfiles.h"
#include "mainwindowfixture.h"
#include "viewers/fax/faxpanel.h"
#include "viewers/media/mediapanel.h"
#include "widgets/faxview.h"
#include "widgets/mediaplayer.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// Sets up every test with a silent audio output and adds helpers to create tones, preview files
// and read the stop controls.
class PlayersTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Set in SetUp, before start builds the window, so playback needs no sound device.
        MediaPlayer::setAudioOutputs("null");
    }

    QString makeTone(const QString& name, double seconds) {
        const QString path = files() + '/' + name;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. A failed tone is recorded and the path is still returned.
        EXPECT_TRUE(::makeTone(path, seconds));
        return path;
    }

    void preview(TForm1& form, const QString& path) {
        // The current file is set first, so the preview shows that path.
        form.setCurrentFile(path);
        form.PreviewCurrentFile();
    }
    // The toolbar action stop and the menu item Stopplay1 must agree. A mixed state fails both
    // this helper and stopControlsDisabled.
    static bool stopControlsEnabled(const TForm1& form) {
        return form.stop->isEnabled() && form.Stopplay1->isEnabled();
    }
    static bool stopControlsDisabled(const TForm1& form) {
        return !form.stop->isEnabled() && !form.Stopplay1->isEnabled();
    }
    static MediaPlayer& player(TForm1& form) { return *form.PanelWMP->wmp; }
};

TEST_F(PlayersTest, MediaFilePlaysAndStopPlayStopsIt) {
    const QString tone = makeTone("tone.mp3", 30);
    TForm1& form = start();
    // Before any preview, there is no active player and both stop controls are off.
    EXPECT_TRUE(stopControlsDisabled(form));
    EXPECT_EQ(form.activePlayer(), TForm1::Player::None);

    preview(form, tone);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelWMP);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Media);
    EXPECT_EQ(form.activePlayer(), TForm1::Player::MediaPanel);
    EXPECT_TRUE(stopControlsEnabled(form));
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Playing; }));

    form.stop->trigger();
    EXPECT_TRUE(stopControlsDisabled(form));
    EXPECT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Stopped; }));
    // Stopping disables the controls but leaves the media panel as the active player.
    EXPECT_EQ(form.activePlayer(), TForm1::Player::MediaPanel);
}

TEST_F(PlayersTest, SecondMediaFileReplacesTheFirst) {
    const QString first = makeTone("first.mp3", 30);
    const QString second = makeTone("second.mp3", 30);
    TForm1& form = start();
    preview(form, first);
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Playing; }));

    preview(form, second);
    // The new file name is set as soon as preview returns. A position above 0 then shows the
    // second file is actually playing.
    EXPECT_EQ(player(form).fileName(), second);
    ASSERT_TRUE(waitFor([&] {
        return player(form).playState() == MediaPlayer::Playing && player(form).position() > 0;
    }));
    EXPECT_TRUE(stopControlsEnabled(form));
    EXPECT_EQ(form.activePlayer(), TForm1::Player::MediaPanel);
}

TEST_F(PlayersTest, EndOfStreamDisablesTheStopControlsPauseDoesNot) {
    const QString longTone = makeTone("long.mp3", 30);
    const QString shortTone = makeTone("short.mp3", 0.3);
    TForm1& form = start();
    preview(form, longTone);
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Playing; }));
    // Pausing keeps the stop controls enabled. Only the short tone reaching its end disables them.
    player(form).Pause();
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Paused; }));
    EXPECT_TRUE(stopControlsEnabled(form));

    QSignalSpy ended(&player(form), &MediaPlayer::EndOfStream);
    preview(form, shortTone);
    // Waits up to 10 s for the 0.3 s tone to end.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(waitFor([&] { return stopControlsDisabled(form); }));
}

TEST_F(PlayersTest, FileThePlayerCannotOpenIsReported) {
    // Text bytes under a media extension, so the player fails to decode it.
    const QString notMedia = makeFile("notes.mp4", QByteArray("just some text\n"));
    TForm1& form = start();
    preview(form, notMedia);
    EXPECT_TRUE(waitFor([&] {
        // The error text appears on PanelBlank, and the stop controls never become enabled.
        return form.PanelBlank->text() == "ErrorCode=7:Failed to play this file.Decoder not found.";
    }));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);
    EXPECT_TRUE(stopControlsDisabled(form));
}

TEST_F(PlayersTest, SwitchingThePreviewOffClosesThePlayer) {
    const QString tone = makeTone("tone.mp3", 30);
    TForm1& form = start();
    preview(form, tone);
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Playing; }));
    // Switching the preview off stops the player and disables the controls.
    form.SetPreviewEnabled(false);
    EXPECT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Stopped; }));
    EXPECT_TRUE(waitFor([&] { return stopControlsDisabled(form); }));
}

TEST_F(PlayersTest, MediaKeepsPlayingWhileOtherFilesAreShown) {
    const QString tone = makeTone("tone.mp3", 30);
    const QString text = makeFile("notes.txt", QByteArray("hello\n"));
    TForm1& form = start();
    preview(form, tone);
    ASSERT_TRUE(waitFor([&] { return player(form).playState() == MediaPlayer::Playing; }));
    // Showing a text file changes the viewer while the tone keeps playing, so the stop controls
    // stay enabled.
    preview(form, text);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Text);
    EXPECT_EQ(player(form).playState(), MediaPlayer::Playing);
    EXPECT_TRUE(stopControlsEnabled(form));
}

TEST_F(PlayersTest, FaxViewShowsReadableFilesPrintsThePageAndReportsOthers) {
    const QString fax = files() + "/two pages.fax";
    QProcess convert;
    // ImageMagick's convert writes a two-page Group 4 TIFF at fax density: one white page and one
    // black page, each 1728x300.
    convert.start("convert",
                  {"-size", "1728x300", "xc:white", "xc:black", "-monochrome", "-compress",
                   "Group4", "-density", "204x98", "-units", "PixelsPerInch", "tiff:" + fax});
    ASSERT_TRUE(convert.waitForFinished(60000) && convert.exitCode() == 0);
    // The explicit length of 11 keeps the embedded zero byte and the bytes after it.
    const QString broken = makeFile("broken.fax", QByteArray("II*\0garbage", 11));
    TForm1& form = start();

    preview(form, fax);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelFax);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Fax);
    EXPECT_EQ(form.PanelFax->DccFaxViewCtrl1->pageCount(), 2);
    form.PanelFax->DccFaxViewCtrl1->setCurrentPage(2);
    // Prints page 2. The test then expects a non-empty printed.pdf in the files folder.
    form.PanelFax->ToolButton108->trigger();
    EXPECT_TRUE(QFileInfo(files() + "/printed.pdf").size() > 0);

    preview(form, broken);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=12:Failed to open this file.");
    // The kind stays Fax even though the blank panel is shown with the error.
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Fax);

    // Switched off, the view lets the file go.
    preview(form, fax);
    form.SetPreviewEnabled(false);
    // A page count of 0 shows the view has released the file.
    EXPECT_EQ(form.PanelFax->DccFaxViewCtrl1->pageCount(), 0);
}

} // namespace
