// The status strip at the bottom of the main window: the controller and ModBus line texts,
// the silence message, the fault and loading captions with the gauge, the warning that
// simulated inputs replace the real ones, the TxD / RxD lamps.
#pragma once

#include <QWidget>

namespace darvent {

struct LinkView;
struct SettingsProgress;
struct ShellView;

class StatusStrip final : public QWidget {
    Q_OBJECT
public:
    // Label591 and Gauge1 follow the settings load's progress when it is given.
    StatusStrip(const LinkView& link, const ShellView& shell, const SettingsProgress* progress = nullptr,
                QWidget* parent = nullptr);
};

} // namespace darvent
