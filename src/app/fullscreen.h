#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Puts a window into full-screen mode (no frame, the whole screen) and back to the size, place
// and state it had before.
class TFullScreen : public QObject {
    Q_OBJECT
public:
    explicit TFullScreen(QObject* parent = nullptr);

    void setTarget(QWidget* window) { m_target = window; }
    bool active() const { return m_active; }

    // Remembers the target's window state (maximised, minimised, normal).
    void SaveOldWinState();
    void SetFullScreenMode(bool wanted);

signals:
    void AfterModeChanged();

private:
    QPointer<QWidget> m_target;
    bool m_active = false;
    // The frame-less geometry of a normal window; a maximised one gets it back on leaving that
    // state.
    QRect m_oldGeometry;
    Qt::WindowStates m_oldWindowState = Qt::WindowNoState;
};
