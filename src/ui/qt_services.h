// Qt implementations of the station's clock, dialogs and key state.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <string>

#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"

namespace darvent {

// The decimal separator of the operator's locale (a comma in Russian).
std::string localeDecimalSeparator();

class QtClock final : public Clock {
public:
    LocalDateTime now() const override;
    // The kernel clock tick that adjtimex reports, in 100 ns units.
    std::optional<std::int64_t> clockIncrement100ns() const override;
};

class QtDialogs final : public Dialogs {
public:
    // Boxes are window-modal to the parent, which may be set after construction.
    void setParent(QWidget* parent) { m_parent = parent; }
    void inform(const std::string& text, DialogIcon icon) override;
    void informAndWait(const std::string& text, DialogIcon icon) override;
    Answer askYesNo(const std::string& text, DialogIcon icon) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& defaultSuffix) override;

private:
    QPointer<QWidget> m_parent;
};

// Tracks the keys of interest through an application-wide event filter.
class QtKeyState final : public QObject, public KeyState {
    Q_OBJECT
public:
    explicit QtKeyState(QObject* parent = nullptr);
    bool isDown(Key key) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> m_down;
};

} // namespace darvent
