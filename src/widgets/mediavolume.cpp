/*
 * Keeps the process-wide volume and mute; the setters signal changed only on a real change.
 */
#include "widgets/mediavolume.h"

#include <algorithm>

MediaVolume& MediaVolume::instance() {
    static MediaVolume volume;
    return volume;
}

void MediaVolume::setVolume(int volume) {
    // 110 becomes 100 and -5 becomes 0.
    volume = std::clamp(volume, 0, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit changed();
}

void MediaVolume::setMuted(bool muted) {
    if (muted == m_muted)
        return;
    m_muted = muted;
    emit changed();
}
