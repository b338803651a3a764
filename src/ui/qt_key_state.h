// The station's key state on Qt: the key events any of the station's windows receive, and
// the moment the station loses the keyboard, to another program or to another of its windows.
#pragma once

#include <QObject>

#include "core/shell/key_state.h"
#include "core/shell/key_tracker.h"

class QWindow;

namespace darvent {

// Watches the window that has the keyboard: key events reach it before any widget in it.
// Each window is watched from the moment it takes the keyboard; the application's events
// are not filtered, so the other events of the program cost nothing here. Ctrl is taken from
// its key events like F1 and F2, never from the keyboard's system-wide state, so a key held
// for another program does not count here.
class QtKeyState final : public QObject, public KeyState {
    Q_OBJECT
public:
    explicit QtKeyState(QObject* parent = nullptr);
    bool isDown(Key key) const override { return m_keys.isDown(key); }
    bool wasPressedSinceLastQuery(Key key) override { return m_keys.wasPressedSinceLastQuery(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyboardMoved(QWindow* window);

    KeyTracker m_keys;
};

} // namespace darvent
