#include "app/fullscreen.h"

#include <QScreen>
#include <QWidget>

TFullScreen::TFullScreen(QObject* parent) : QObject(parent) {}

void TFullScreen::SaveOldWinState() {
    m_oldWindowState = m_target->windowState() & ~Qt::WindowFullScreen;
}

void TFullScreen::SetFullScreenMode(bool wanted) {
    if (m_target && wanted != m_active) {
        m_active = wanted;
        if (wanted) {
            // normalGeometry is what a maximised window returns to; geometry() would be the
            // maximised size.
            m_oldGeometry =
                m_target->isMaximized() ? m_target->normalGeometry() : m_target->geometry();
            SaveOldWinState();
            // Without a window manager that honours the full-screen state the window would keep
            // its size: it covers the screen first (a later setGeometry would drop the state).
            if (const QScreen* screen = m_target->screen())
                m_target->setGeometry(screen->geometry());
            m_target->setWindowState(m_target->windowState() | Qt::WindowFullScreen);
        } else {
            m_target->setWindowState(m_oldWindowState);
            if (!(m_oldWindowState & (Qt::WindowMaximized | Qt::WindowMinimized)))
                m_target->setGeometry(m_oldGeometry);
        }
    }
    if (m_target)
        m_target->update();
    emit AfterModeChanged();
}
