#pragma once

#include <QObject>

// The volume and mute of every media player in the process, kept for the session: a player
// opened later starts with what the user set in any other.
class MediaVolume : public QObject {
    Q_OBJECT
public:
    static MediaVolume& instance();

    int volume() const { return m_volume; }
    bool isMuted() const { return m_muted; }
    // 0 to 100.
    void setVolume(int volume);
    void setMuted(bool muted);

signals:
    void changed();

private:
    MediaVolume() = default;

    int m_volume = 100;
    bool m_muted = false;
};
