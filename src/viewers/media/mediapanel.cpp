#include "viewers/media/mediapanel.h"

#include "widgets/mediaplayer.h"

#include <QVBoxLayout>

MediaPanel::MediaPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelWMP");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

MediaPlayer* MediaPanel::player() {
    if (wmp == nullptr) {
        wmp = new MediaPlayer(this);
        layout()->addWidget(wmp);
        connect(wmp, &MediaPlayer::EndOfStream, this, &MediaPanel::wmpEndOfStream);
        connect(wmp, &MediaPlayer::PlayStateChange, this, &MediaPanel::wmpPlayStateChange);
        connect(wmp, &MediaPlayer::openFailed, this, &MediaPanel::wmpOpenFailed);
    }
    return wmp;
}

bool MediaPanel::showFile(const QString& path) {
    if (!MediaPlayer::refusal(path).isEmpty()) {
        closeFile();
        return false;
    }
    player()->setFileName(path);
    wmp->Open();
    return true;
}

void MediaPanel::stopPlaying() {
    if (wmp != nullptr)
        wmp->Stop();
}

void MediaPanel::closeFile() {
    if (wmp != nullptr)
        wmp->Close();
}
