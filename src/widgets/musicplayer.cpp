/*
 * Plays sound through an MpvSession that is created on the first play, with video and keep-open
 * turned off. The session's end and failure events become trackEnded and trackFailed only while
 * m_playing is set. Because stop() and each reported end clear that flag, events that arrive after
 * a stop are never passed on.
 */
#include "widgets/musicplayer.h"

#include "widgets/mediaplayer.h"
#include "widgets/mpvsession.h"

MusicPlayer::MusicPlayer(QObject* parent) : QObject(parent) {}

MusicPlayer::~MusicPlayer() = default;

MpvSession* MusicPlayer::session() {
    if (m_session == nullptr) {
        m_session = new MpvSession(MediaPlayer::audioOutputs(), this);
        // No picture, and the file is let go at its end, which is what tells the end.
        m_session->set("vid", "no");
        // This overrides the session's "yes", so mpv lets the file go and sends its end event.
        m_session->set("keep-open", "no");
        connect(m_session, &MpvSession::fileEnded, this, [this] {
            if (!m_playing)
                return;
            m_playing = false;
            emit trackEnded();
        });
        connect(m_session, &MpvSession::fileFailed, this, [this](const QString& reason) {
            if (!m_playing)
                return;
            m_playing = false;
            emit trackFailed(reason);
        });
    }
    return m_session;
}

bool MusicPlayer::play(const QString& path) {
    if (!session()->isValid())
        return false;
    m_playing = true;
    // pause is cleared before the load, since a paused core would load the track without playing
    // it.
    m_session->set("pause", false);
    m_session->load(path);
    emit trackStarted(path);
    return true;
}

void MusicPlayer::stop() {
    m_playing = false;
    if (m_session != nullptr)
        m_session->unload();
}
