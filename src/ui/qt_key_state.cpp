#include "ui/qt_key_state.h"

#include <QApplication>
#include <QKeyEvent>

#include <optional>

namespace darvent {

namespace {

std::optional<Key> keyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control:
        return Key::Control;
    case Qt::Key_F1:
        return Key::F1;
    case Qt::Key_F2:
        return Key::F2;
    default:
        return std::nullopt;
    }
}

} // namespace

QtKeyState::QtKeyState(QObject* parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key event travels up the widget chain until it is taken, so the filter may see it
        // more than once; press and release are the same however often they are seen.
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<Key> key = keyOf(keyEvent->key());
        if (key && !keyEvent->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_keys.press(*key);
            else
                m_keys.release(*key);
        }
        break;
    }
    case QEvent::ApplicationStateChange:
        // Another program has the keyboard: the releases of the keys held now go there.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            m_keys.forgetAll();
        break;
    case QEvent::WindowDeactivate:
        // A window of the station gave up the keyboard, to another program or to another
        // window of the station; a key held across that is no longer trusted to be let go
        // where it was pressed.
        m_keys.forgetAll();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace darvent
