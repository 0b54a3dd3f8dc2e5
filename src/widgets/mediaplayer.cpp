/*
 * Ties an MpvSession to the picture area and the control bar. mpv reports through fileStarted,
 * fileLoaded, fileEnded, fileFailed and observed property changes. The handlers set the flags
 * m_loaded, m_paused, m_stopped and m_atEnd, and updateState derives the play state from them.
 * updatePicture and updateStatus push size, tags, times and status text to the widgets. Open
 * checks the path, then loads at once, or keeps m_openPending until rendererReady calls
 * loadPending. Volume and mute live in the shared MediaVolume and are sent to mpv whenever it
 * signals a change.
 */
#include "widgets/mediaplayer.h"

#include "widgets/mediacontrolbar.h"
#include "widgets/mediapicture.h"
#include "widgets/mediavolume.h"
#include "widgets/mpvsession.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QString& audioOutputSetting() {
    // One value for the process, read when each player's session is made; setAudioOutputs changes
    // it for players made later.
    static QString outputs = QStringLiteral("pulse,alsa,null");
    return outputs;
}

} // namespace

MediaPlayer::MediaPlayer(QWidget* parent) : QWidget(parent) {
    setObjectName("wmp");
    m_session = new MpvSession(audioOutputSetting(), this);
    // Only these properties reach onProperty; handling another one needs its name added here.
    for (const char* name : {"pause", "eof-reached", "time-pos", "duration", "dwidth", "dheight",
                             "video-format", "audio-codec-name", "metadata"})
        m_session->observe(name);

    m_picture = new MediaPicture(m_session->handle(), this);
    m_controls = new MediaControlBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_picture, 1);
    layout->addWidget(m_controls);

    connect(m_session, &MpvSession::fileStarted, this, &MediaPlayer::onFileStarted);
    connect(m_session, &MpvSession::fileLoaded, this, &MediaPlayer::onFileLoaded);
    connect(m_session, &MpvSession::fileEnded, this, &MediaPlayer::onFileEnded);
    connect(m_session, &MpvSession::fileFailed, this, &MediaPlayer::onFileFailed);
    connect(m_session, &MpvSession::propertyChanged, this, &MediaPlayer::onProperty);
    connect(m_picture, &MediaPicture::frameDrawn, this, &MediaPlayer::onFrameDrawn);
    connect(m_picture, &MediaPicture::rendererReady, this, &MediaPlayer::loadPending);
    connect(m_picture, &MediaPicture::clicked, this, &MediaPlayer::togglePlayPause);
    connect(m_controls, &MediaControlBar::playPauseClicked, this, &MediaPlayer::togglePlayPause);
    connect(m_controls, &MediaControlBar::stopClicked, this, &MediaPlayer::Stop);
    connect(m_controls, &MediaControlBar::seekRequested, this, &MediaPlayer::seek);
    connect(m_controls, &MediaControlBar::volumeChosen, this, &MediaPlayer::setVolume);
    connect(m_controls, &MediaControlBar::muteChosen, this, &MediaPlayer::setMuted);
    connect(&MediaVolume::instance(), &MediaVolume::changed, this, &MediaPlayer::applyVolume);
    // Sends the current shared volume to the new session, as MediaVolume signals only on changes.
    applyVolume();
    updateStatus();
}

MediaPlayer::~MediaPlayer() {
    // mpv's renderers must go before its core.
    delete m_picture;
    m_picture = nullptr;
}

void MediaPlayer::setAudioOutputs(const QString& outputs) {
    audioOutputSetting() = outputs;
}

QString MediaPlayer::audioOutputs() {
    return audioOutputSetting();
}

QString MediaPlayer::refusal(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("No file to play");
    const QFileInfo info(path);
    // A missing or unreadable file is mpv's to report.
    if (info.exists() && !info.isFile())
        return QStringLiteral("Not a regular file: %1").arg(path);
    return {};
}

void MediaPlayer::setFileName(const QString& path) {
    m_fileName = path;
}

void MediaPlayer::Open() {
    // Per-file flags are cleared before the check, so a refused file leaves the player stopped
    // with only the failure shown.
    m_failure.clear();
    m_openPending = false;
    m_loaded = false;
    m_atEnd = false;
    m_stopped = false;
    updateState();
    updatePicture();
    if (const QString reason = refusal(m_fileName); !reason.isEmpty()) {
        // Unloads so the previous file stops when the new one is refused.
        m_session->unload();
        fail(reason);
        return;
    }
    // mpv's load replaces what played, so nothing is unloaded first.
    m_openPending = true;
    updateStatus();
    loadPending();
}

void MediaPlayer::loadPending() {
    // Also called by rendererReady; clearing m_openPending below makes any later call do nothing
    // until the next Open.
    if (!m_openPending || m_picture->waitsForRenderer())
        return;
    m_openPending = false;
    m_paused = false;
    // Unpaused before loading, so a new file plays even if the previous one was left paused.
    m_session->set("pause", false);
    m_session->load(QFileInfo(m_fileName).absoluteFilePath());
}

void MediaPlayer::fail(const QString& reason) {
    m_failure = reason;
    updateStatus();
    emit openFailed(reason);
}

void MediaPlayer::Play() {
    if (!m_loaded) {
        // Opens only when nothing is loaded or pending and no failure is recorded: a failed file
        // is retried by Open, not Play.
        if (!m_openPending && !m_session->hasFile() && !m_fileName.isEmpty() && m_failure.isEmpty())
            Open();
        return;
    }
    // At the end, an exact seek to 0 restarts the file.
    if (m_atEnd)
        seek(0, true);
    m_stopped = false;
    m_paused = false;
    m_session->set("pause", false);
    updateState();
}

void MediaPlayer::Pause() {
    // Acts only while playing; paused or stopped stays as is.
    if (m_state != Playing)
        return;
    m_paused = true;
    m_session->set("pause", true);
    updateState();
}

void MediaPlayer::Stop() {
    if (!m_loaded)
        return;
    // m_stopped keeps the state Stopped, although mpv is only paused at position 0.
    m_stopped = true;
    m_paused = true;
    m_session->set("pause", true);
    seek(0, true);
    updateState();
}

void MediaPlayer::Close() {
    m_openPending = false;
    m_session->unload();
    m_loaded = false;
    m_atEnd = false;
    m_stopped = false;
    updateState();
    updatePicture();
    updateStatus();
}

// The file's facts are kept as mpv last reported them, also across files: mpv reports a value
// only when it changes, so one cleared here might never come back. They show while a file is
// loaded.
void MediaPlayer::updatePicture() {
    // Size and tags are shown only while loaded; otherwise both are empty, which leaves an empty
    // tag label over black.
    m_picture->setVideoSize(m_loaded && !m_videoSize.isEmpty() ? m_videoSize : QSize());
    m_picture->setTags(m_loaded ? m_tags : QVariantMap(), m_loaded ? m_fileName : QString());
    m_controls->setPosition(position());
    m_controls->setDuration(duration());
}

int MediaPlayer::volume() const {
    return MediaVolume::instance().volume();
}

void MediaPlayer::setVolume(int volume) {
    MediaVolume::instance().setVolume(volume);
}

bool MediaPlayer::isMuted() const {
    return MediaVolume::instance().isMuted();
}

void MediaPlayer::setMuted(bool muted) {
    MediaVolume::instance().setMuted(muted);
}

void MediaPlayer::applyVolume() {
    const MediaVolume& shared = MediaVolume::instance();
    // mpv's volume property is set as a number, so the integer is passed as a double.
    m_session->set("volume", double(shared.volume()));
    m_session->set("mute", shared.isMuted());
    m_controls->setVolume(shared.volume());
    m_controls->setMuted(shared.isMuted());
}

QSize MediaPlayer::videoSize() const {
    return m_picture->videoSize();
}

double MediaPlayer::position() const {
    return m_loaded ? m_position : 0;
}

double MediaPlayer::duration() const {
    return m_loaded ? m_duration : 0;
}

bool MediaPlayer::usesOpenGl() const {
    return m_picture->usesOpenGl();
}

QImage MediaPlayer::grabPicture() {
    return m_picture->grabPicture();
}

QString MediaPlayer::tagText() const {
    return m_picture->tagText();
}

QString MediaPlayer::statusText() const {
    return m_controls->statusLabel->text();
}

void MediaPlayer::togglePlayPause() {
    if (m_state == Playing)
        Pause();
    else
        Play();
}

void MediaPlayer::seek(double seconds, bool exact) {
    if (!m_loaded)
        return;
    // The time goes with three decimals (12.5 becomes "12.500"). Exact seeks land on that time;
    // keyframe seeks land on a nearby keyframe, which is cheaper while dragging.
    m_session->command(
        {"seek", QString::number(seconds, 'f', 3),
         exact ? QStringLiteral("absolute+exact") : QStringLiteral("absolute+keyframes")});
}

void MediaPlayer::onFileStarted() {
    // Reset so firstFrameShown fires again for the new file; the picture also drops any frame held
    // from the old one.
    m_frameShown = false;
    m_picture->forgetFrame();
    m_loaded = false;
    m_atEnd = false;
    m_stopped = false;
    updateStatus();
}

void MediaPlayer::onFileLoaded() {
    m_loaded = true;
    updatePicture();
    updateState();
    updateStatus();
}

void MediaPlayer::onFileEnded() {
    m_loaded = false;
    updatePicture();
    updateState();
    updateStatus();
}

void MediaPlayer::onFileFailed(const QString& reason) {
    m_loaded = false;
    updatePicture();
    updateState();
    fail(reason);
}

void MediaPlayer::onProperty(const QString& name, const QVariant& value) {
    if (name == "pause") {
        m_paused = value.toBool();
    } else if (name == "eof-reached") {
        const bool atEnd = value.toBool();
        // Acts only on the change to true and only for a loaded file, so EndOfStream fires once
        // per playthrough; a false report re-arms it.
        if (atEnd && !m_atEnd && m_loaded && m_session->hasFile()) {
            m_atEnd = true;
            emit EndOfStream();
        } else if (!atEnd) {
            m_atEnd = false;
        }
    } else if (name == "time-pos") {
        // Position and duration return early: they change often and affect neither the state nor
        // the status.
        m_position = value.toDouble();
        m_controls->setPosition(position());
        return;
    } else if (name == "duration") {
        m_duration = value.toDouble();
        m_controls->setDuration(duration());
        return;
    } else if (name == "dwidth" || name == "dheight") {
        (name == "dwidth" ? m_videoSize.rwidth() : m_videoSize.rheight()) = value.toInt();
        // Each report sets one half of the size; while either half is 0 the size is empty and the
        // tags stay shown.
        updatePicture();
    } else if (name == "video-format") {
        m_videoCodec = value.toString().toUpper();
    } else if (name == "audio-codec-name") {
        m_audioCodec = value.toString().toUpper();
    } else if (name == "metadata") {
        m_tags = value.toMap();
        updatePicture();
    }
    updateState();
    updateStatus();
}

void MediaPlayer::onFrameDrawn() {
    // Only the first frame of a loaded file counts.
    if (m_frameShown || !m_loaded)
        return;
    m_frameShown = true;
    emit firstFrameShown();
}

void MediaPlayer::updateState() {
    int state = Stopped;
    // Stopped covers not loaded, stopped by Stop(), and at the end; the state is always derived
    // here, never set directly.
    if (m_loaded && !m_stopped && !m_atEnd)
        state = m_paused ? Paused : Playing;
    // Signals go out only on a real change.
    if (state == m_state)
        return;
    const int old = m_state;
    m_state = state;
    m_controls->setPlayState(state);
    updateStatus();
    emit PlayStateChange(old, state);
}

void MediaPlayer::updateStatus() {
    QString text;
    if (!m_failure.isEmpty()) {
        text = "Cannot play: " + m_failure;
    } else if (m_openPending || (!m_loaded && m_session->hasFile())) {
        text = "Opening...";
    } else {
        static const char* const names[] = {"Stopped", "Paused", "Playing"};
        // Indexed by m_state, which updateState keeps between 0 and 2.
        QStringList parts{names[m_state]};
        QStringList codecs;
        for (const QString& codec : {m_videoCodec, m_audioCodec})
            if (!codec.isEmpty())
                codecs.append(codec);
        if (m_loaded && !codecs.isEmpty())
            parts.append(codecs.join(" / "));
        if (m_loaded && !m_picture->videoSize().isEmpty())
            parts.append(
                QStringLiteral("%1 x %2").arg(m_videoSize.width()).arg(m_videoSize.height()));
        // Example: "Playing | H264 / AAC | 1920 x 1080"; the codecs are uppercased where they are
        // reported.
        text = parts.join(" | ");
    }
    m_controls->setStatus(text);
}

QMenu* MediaPlayer::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool loaded = m_loaded;
    QAction* playPause = menu->addAction(m_state == Playing ? "Pause" : "Play");
    playPause->setObjectName("playPause");
    // Enabled without a loaded file, so that Play can open a named one.
    playPause->setEnabled(loaded || !m_fileName.isEmpty());
    connect(playPause, &QAction::triggered, this, &MediaPlayer::togglePlayPause);
    QAction* stop = menu->addAction("Stop", this, &MediaPlayer::Stop);
    stop->setObjectName("stop");
    stop->setEnabled(loaded);
    QAction* restart = menu->addAction("Play from the Start", this, [this] {
        seek(0, true);
        Play();
    });
    restart->setObjectName("restart");
    restart->setEnabled(loaded);
    menu->addSeparator();
    QAction* mute = menu->addAction("Mute");
    mute->setObjectName("mute");
    mute->setCheckable(true);
    mute->setChecked(isMuted());
    connect(mute, &QAction::toggled, this, &MediaPlayer::setMuted);
    // setVolume clamps, so 95 plus 10 gives 100.
    QAction* louder = menu->addAction("Volume Up", this, [this] { setVolume(volume() + 10); });
    louder->setObjectName("volumeUp");
    QAction* quieter = menu->addAction("Volume Down", this, [this] { setVolume(volume() - 10); });
    quieter->setObjectName("volumeDown");
    return menu;
}

void MediaPlayer::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
