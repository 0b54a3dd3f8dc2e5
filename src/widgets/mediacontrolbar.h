#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The controls below the player's picture: play/pause, stop, the position with elapsed and
// total time, mute and volume, and a status line. It only shows what it is told and reports
// what the user does.
class MediaControlBar : public QWidget {
    Q_OBJECT
public:
    explicit MediaControlBar(QWidget* parent);

    void setPlayState(int state);
    // In seconds; a duration of 0 is an unknown one, and the slider is disabled.
    void setPosition(double seconds);
    void setDuration(double seconds);
    void setVolume(int volume);
    void setMuted(bool muted);
    void setStatus(const QString& text);

    QToolButton* playPauseButton = nullptr;
    QToolButton* stopButton = nullptr;
    QSlider* positionSlider = nullptr;
    QLabel* timeLabel = nullptr;
    QToolButton* muteButton = nullptr;
    QSlider* volumeSlider = nullptr;
    QLabel* statusLabel = nullptr;

signals:
    void playPauseClicked();
    void stopClicked();
    // exact is false while the slider is dragged, for quick keyframe seeks.
    void seekRequested(double seconds, bool exact);
    void volumeChosen(int volume);
    void muteChosen(bool muted);

private:
    void showTime();

    double m_position = 0;
    double m_duration = 0;
};

// "1:05" or "1:02:05".
QString mediaTimeText(double seconds);
