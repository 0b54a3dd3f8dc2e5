#pragma once

#include <QWidget>

class MediaPlayer;
class ViewerHost;

// The audio and video panel: the media player filling it, without a toolbar. The main window
// brings it to the front and writes the status bar; it connects to wmp's signals, which the
// panel passes on as its own.
class MediaPanel : public QWidget {
    Q_OBJECT
public:
    MediaPanel(ViewerHost* host, QWidget* parent = nullptr);

    // Plays the file in place of whatever played. False when it cannot be handed to the player
    // at all (a folder, a FIFO); the failures of a file the player opens come later, through
    // wmpOpenFailed.
    bool showFile(const QString& path);
    void stopPlaying();
    // Unloads the file, releasing it and the decoders, e.g. when another panel takes over.
    void closeFile();

    // Made when the first file is played: the player's OpenGL view and mpv cost nothing before.
    MediaPlayer* wmp = nullptr;

signals:
    void wmpEndOfStream();
    void wmpPlayStateChange(int oldState, int newState);
    void wmpOpenFailed(const QString& reason);

private:
    MediaPlayer* player();

    ViewerHost* m_host;
};
