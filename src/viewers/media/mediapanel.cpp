#include "viewers/media/mediapanel.h"

#include "widgets/mediaplayer.h"

#include <QVBoxLayout>

MediaPanel::MediaPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelWMP");
    wmp = new MediaPlayer(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wmp);
    connect(wmp, &MediaPlayer::EndOfStream, this, &MediaPanel::wmpEndOfStream);
    connect(wmp, &MediaPlayer::PlayStateChange, this, &MediaPanel::wmpPlayStateChange);
    connect(wmp, &MediaPlayer::openFailed, this, &MediaPanel::wmpOpenFailed);
}

bool MediaPanel::showFile(const QString& path) {
    if (!MediaPlayer::refusal(path).isEmpty()) {
        wmp->Close();
        return false;
    }
    wmp->setFileName(path);
    wmp->Open();
    return true;
}

void MediaPanel::stopPlaying() {
    wmp->Stop();
}

void MediaPanel::closeFile() {
    wmp->Close();
}
