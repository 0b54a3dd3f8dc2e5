/*
 * Builds a row of buttons and sliders above a status line, turns the user's actions into signals,
 * and lets the set methods push the player's state back in. The set methods wrap their widget
 * changes in QSignalBlocker so that a shown update is not reported back as a request. Positions
 * are tenths of a second on the slider and seconds in signals. setPosition and setDuration both
 * end in showTime, which formats m_position and m_duration with mediaTimeText.
 */
#include "widgets/mediacontrolbar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Position slider steps per second.
constexpr int SliderScale = 10;

// Auto-raised buttons draw a frame only under the mouse; icons are set apart because some change
// with state.
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Takes the desktop theme's icon and falls back to the style's standard one when the theme has
// none.
void setIcon(QToolButton* button, const QString& themeIcon, QStyle::StandardPixmap fallback) {
    button->setIcon(QIcon::fromTheme(themeIcon, button->style()->standardIcon(fallback)));
}

} // namespace

QString mediaTimeText(double seconds) {
    // Negative, NaN or infinite input shows as 0:00, and fractions are dropped, so 59.9 shows
    // 0:59.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    // Minutes are padded to two digits only when hours come before them: 3725 gives 1:02:05, while
    // 65 gives 1:05.
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg(whole / 60 % 60, whole >= 3600 ? 2 : 1, 10, QChar('0'))
                                       .arg(whole % 60, 2, 10, QChar('0'));
    return whole >= 3600 ? QStringLiteral("%1:%2").arg(whole / 3600).arg(minutesSeconds)
                         : minutesSeconds;
}

MediaControlBar::MediaControlBar(QWidget* parent) : QWidget(parent) {
    playPauseButton = makeButton(this, "playPause", "Play");
    stopButton = makeButton(this, "stop", "Stop");
    setIcon(stopButton, "media-playback-stop", QStyle::SP_MediaStop);
    positionSlider = new QSlider(Qt::Horizontal, this);
    positionSlider->setObjectName("position");
    timeLabel = new QLabel(this);
    muteButton = makeButton(this, "mute", "Mute");
    muteButton->setCheckable(true);
    volumeSlider = new QSlider(Qt::Horizontal, this);
    volumeSlider->setObjectName("volume");
    volumeSlider->setRange(0, 100);
    volumeSlider->setToolTip("Volume");
    volumeSlider->setMaximumWidth(100);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName("status");

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(playPauseButton);
    controls->addWidget(stopButton);
    controls->addWidget(positionSlider, 1);
    controls->addWidget(timeLabel);
    controls->addWidget(muteButton);
    controls->addWidget(volumeSlider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    layout->addLayout(controls);
    layout->addWidget(statusLabel);

    connect(playPauseButton, &QToolButton::clicked, this, &MediaControlBar::playPauseClicked);
    connect(stopButton, &QToolButton::clicked, this, &MediaControlBar::stopClicked);
    // Each drag move asks for a quick, inexact seek, and the release asks for one exact seek; a
    // slider value of 123 becomes 12.3 seconds.
    connect(positionSlider, &QSlider::sliderMoved, this,
            [this](int value) { emit seekRequested(double(value) / SliderScale, false); });
    connect(positionSlider, &QSlider::sliderReleased, this,
            [this] { emit seekRequested(double(positionSlider->value()) / SliderScale, true); });
    // Clicks and keys on the slider, not drags.
    connect(positionSlider, &QSlider::actionTriggered, this, [this](int action) {
        // sliderPosition is read because the action has moved it but not yet the value. SliderMove
        // is skipped since the drag handlers cover it.
        if (action != QSlider::SliderMove)
            emit seekRequested(double(positionSlider->sliderPosition()) / SliderScale, true);
    });
    connect(volumeSlider, &QSlider::valueChanged, this, &MediaControlBar::volumeChosen);
    connect(muteButton, &QToolButton::toggled, this, &MediaControlBar::muteChosen);

    // Starts idle: play icon, unmuted, slider disabled, and 0:00 / 0:00 shown.
    setPlayState(0);
    setMuted(false);
    setDuration(0);
}

void MediaControlBar::setPlayState(int state) {
    // Only state 2 counts as playing; every other value shows the play icon.
    const bool playing = state == 2;
    setIcon(playPauseButton, playing ? "media-playback-pause" : "media-playback-start",
            playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay);
    playPauseButton->setToolTip(playing ? "Pause" : "Play");
}

void MediaControlBar::setPosition(double seconds) {
    m_position = seconds;
    // Left alone while the user holds the handle, so progress does not pull it from under a drag;
    // the time text still updates.
    if (!positionSlider->isSliderDown()) {
        const QSignalBlocker quiet(positionSlider);
        positionSlider->setValue(int(std::lround(seconds * SliderScale)));
    }
    showTime();
}

void MediaControlBar::setDuration(double seconds) {
    m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const QSignalBlocker quiet(positionSlider);
    // A duration of 90.04 seconds gives the range 0 to 900.
    positionSlider->setRange(0, int(std::lround(m_duration * SliderScale)));
    positionSlider->setEnabled(m_duration > 0);
    showTime();
}

void MediaControlBar::setVolume(int volume) {
    const QSignalBlocker quiet(volumeSlider);
    volumeSlider->setValue(volume);
}

void MediaControlBar::setMuted(bool muted) {
    const QSignalBlocker quiet(muteButton);
    // Without the blocker, setChecked would emit toggled and so report muteChosen back.
    muteButton->setChecked(muted);
    setIcon(muteButton, muted ? "audio-volume-muted" : "audio-volume-high",
            muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume);
    muteButton->setToolTip(muted ? "Unmute" : "Mute");
}

void MediaControlBar::setStatus(const QString& text) {
    statusLabel->setText(text);
}

void MediaControlBar::showTime() {
    timeLabel->setText(mediaTimeText(m_position) + " / " + mediaTimeText(m_duration));
}
