#include "app/form1.h"
#include "viewers/media/mediapanel.h"
#include "widgets/mediaplayer.h"
#include "widgets/musicplayer.h"

#include <QAction>
#include <QTimer>

// The players and the stop controls that follow them. A media file keeps playing while other
// files are previewed; only the program's own actions (stop, another player starting, the
// preview switched off while it shows) end it early.

void TForm1::ShowMedia() {
    // A second media file replaces the first in the same player: nothing to stop.
    if (ActivePlayer != Player::MediaPanel)
        stopClick();
    bringToFront(PanelWMP);
    // A file the player cannot open is reported by the player once it has tried.
    PanelWMP->showFile(m_currentFile);
    ShowFileInfo(m_currentFile);
    setStopControlsEnabled(true);
    ActivePlayer = Player::MediaPanel;
    ShownKind = lumetra::ViewerKind::Media;
}

void TForm1::stopClick() {
    if (ActivePlayer == Player::MediaPanel)
        PanelWMP->stopPlaying();
    else if (ActivePlayer == Player::MusicPlayer)
        mp->stop();
    setStopControlsEnabled(false);
    Timer1->stop();
}

void TForm1::wmpEndOfStream() {
    setStopControlsEnabled(false);
}

void TForm1::wmpPlayStateChange(int /*oldState*/, int newState) {
    if (newState == MediaPlayer::Stopped)
        setStopControlsEnabled(false);
    else if (newState == MediaPlayer::Playing)
        setStopControlsEnabled(true);
}

void TForm1::wmpOpenFailed() {
    // Only while the player is on show: a late report must not cover another file's view.
    if (ShownKind == lumetra::ViewerKind::Media)
        ReportViewerError(7);
    setStopControlsEnabled(false);
}

void TForm1::setStopControlsEnabled(bool enabled) {
    stop->setEnabled(enabled);
    Stopplay1->setEnabled(enabled);
}
