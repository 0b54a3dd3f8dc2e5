#pragma once

#include <QImage>
#include <QVariantMap>
#include <QWidget>

class MediaControlBar;
class MediaPicture;
class MpvSession;
class QMenu;

// The movie control of the preview pane: plays an audio or video file with libmpv, once, from
// the moment it is opened, and stays on the last frame at the end. The picture area shows the
// video (at its own size, fitted down when larger), an audio file's embedded cover, or its tags;
// the controls below it play, pause, stop, seek and set the volume. A click on the picture plays
// or pauses; the context menu has the same commands.
//
// Video goes through mpv's render API into an OpenGL widget; where no OpenGL context can be made
// (the offscreen platform, a display without GL) mpv's software renderer draws it instead.
// mpv's events come on its own threads and are read on the user-interface thread, which never
// waits on playback.
//
// Audio goes to mpv's "ao" list, "pulse,alsa,null" by default, so a machine without sound plays
// silently; tests and benchmarks call setAudioOutputs("null") before making a player.
//
// Play states: 0 stopped, 1 paused, 2 playing. A file that ended, one stopped, one not yet loaded
// and one that failed are all stopped.
class MediaPlayer : public QWidget {
    Q_OBJECT
public:
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };

    explicit MediaPlayer(QWidget* parent = nullptr);
    ~MediaPlayer() override;

    // For players made from then on.
    static void setAudioOutputs(const QString& outputs);
    static QString audioOutputs();
    // Why path cannot be given to mpv at all (a folder, a FIFO that would block it, a device),
    // or empty when it can; files that mpv cannot play it reports itself, through openFailed.
    static QString refusal(const QString& path);

    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }
    // Plays the file named, in place of whatever played before.
    void Open();
    // Plays on, or from the start when stopped at the end.
    void Play();
    void Pause();
    // Back to the start, stopped.
    void Stop();
    // Unloads the file, which releases it and its decoders.
    void Close();
    int playState() const { return m_state; }

    // Shared by every player of the process; 0 to 100.
    int volume() const;
    void setVolume(int volume);
    bool isMuted() const;
    void setMuted(bool muted);

    // In seconds; 0 while unknown.
    double position() const;
    double duration() const;
    // The video's or cover's size, empty for none.
    QSize videoSize() const;
    bool usesOpenGl() const;
    // The video as shown, or the whole picture area where there is none.
    QImage grabPicture();
    // The tags shown in place of a picture, empty while a picture shows.
    QString tagText() const;
    QString statusText() const;
    // The context menu's commands, in a new menu owned by parent.
    QMenu* makeContextMenu(QWidget* parent);

    MediaControlBar* controls() const { return m_controls; }
    MediaPicture* picture() const { return m_picture; }

signals:
    // The file played to its end; PlayStateChange to stopped follows.
    void EndOfStream();
    void PlayStateChange(int oldState, int newState);
    // mpv could not open or decode the file.
    void openFailed(const QString& reason);
    // The file's first video (or cover) frame was drawn.
    void firstFrameShown();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void loadPending();
    void fail(const QString& reason);
    void togglePlayPause();
    void seek(double seconds, bool exact);
    void onFileStarted();
    void onFileLoaded();
    void onFileEnded();
    void onFileFailed(const QString& reason);
    void onProperty(const QString& name, const QVariant& value);
    void onFrameDrawn();
    void applyVolume();
    void updateState();
    void updateStatus();
    void updatePicture();

    MpvSession* m_session = nullptr;
    MediaPicture* m_picture = nullptr;
    MediaControlBar* m_controls = nullptr;

    QString m_fileName;
    bool m_openPending = false; // waits for the picture's renderer
    bool m_loaded = false;      // mpv has loaded the file and plays it
    bool m_paused = false;
    bool m_stopped = false; // by Stop()
    bool m_atEnd = false;
    bool m_frameShown = false;
    int m_state = Stopped;
    double m_position = 0;
    double m_duration = 0;
    QSize m_videoSize;
    QString m_videoCodec;
    QString m_audioCodec;
    QVariantMap m_tags;
    QString m_failure;
};
