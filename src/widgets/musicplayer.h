#pragma once

#include <QObject>
#include <QString>

class MpvSession;

// The hidden player of the playlists: sound only, one track at a time, in place of the one
// before. mpv is started with the first track, so a session that plays no music never loads it.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject* parent = nullptr);
    ~MusicPlayer() override;

    // Starts playing the track; false when the player cannot be started at all. A track mpv
    // cannot play is reported later, through trackFailed.
    bool play(const QString& path);
    void stop();
    // From play() until the track ends, fails or is stopped.
    bool isPlaying() const { return m_playing; }

signals:
    void trackStarted(const QString& path);
    // The track played to its end.
    void trackEnded();
    void trackFailed(const QString& reason);

private:
    MpvSession* session();

    MpvSession* m_session = nullptr;
    bool m_playing = false;
};
