#include "ui/qt_key_state.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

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
    if (!qApp)
        return;
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &QtKeyState::keyboardMoved);
    // Where the window system tells of the application's state apart from its windows.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            m_keys.forgetAll();
    });
    if (QWindow* window = QGuiApplication::focusWindow())
        window->installEventFilter(this);
}

void QtKeyState::keyboardMoved(QWindow* window)
{
    // The keyboard went to another window of the station, to another program (no window of
    // the station has it) or to a popup: a key held across that is no longer trusted to be
    // let go where it was pressed.
    m_keys.forgetAll();
    // Installing again only moves the filter to the front; a window's filters go with it.
    if (window)
        window->installEventFilter(this);
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<Key> key = keyOf(keyEvent->key());
        if (key && !keyEvent->isAutoRepeat()) {
            if (type == QEvent::KeyPress)
                m_keys.press(*key);
            else
                m_keys.release(*key);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace darvent
