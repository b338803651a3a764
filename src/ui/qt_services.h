// Qt implementations of the station's dialogs and key state, and the locale's decimal separator.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <string>

#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"

namespace darvent {

// The decimal separator of the operator's locale (a comma in Russian).
std::string localeDecimalSeparator();

class QtDialogs final : public Dialogs {
public:
    // Boxes are window-modal to this window, which may be set after construction.
    void setOwnerWindow(QWidget* owner) { m_owner = owner; }
    void inform(const std::string& text, DialogIcon icon) override;
    void informAndWait(const std::string& text, DialogIcon icon) override;
    Answer askYesNo(const std::string& text, DialogIcon icon) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& defaultSuffix) override;

private:
    QPointer<QWidget> m_owner;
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
