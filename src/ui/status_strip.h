// The status strip at the bottom of the main window: the controller and ModBus line texts,
// the silence message, the fault and loading captions with the gauge, the warning that
// simulated inputs replace the real ones, the note that the default sound output stands in
// for a missing one, the TxD / RxD lamps.
#pragma once

#include <QFont>
#include <QWidget>

#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace darvent {

class Lamp;

struct LinkView;
struct SettingsProgress;
struct ShellView;

class StatusStrip final : public QWidget {
    Q_OBJECT
public:
    // Label591 and Gauge1 follow the settings load's progress when it is given.
    StatusStrip(const LinkView& link, const ShellView& shell, const SettingsProgress* progress = nullptr,
                QWidget* parent = nullptr);

    // Text, lamps, gauge and spacing at factor times their design size, as the pages.
    void setScale(double factor);

private:
    void keepRoom(QLabel* label, int designWidth);

    QHBoxLayout* m_row = nullptr;
    QProgressBar* m_gauge = nullptr;
    std::vector<Lamp*> m_lamps;
    // Captions that keep a room of their own while they show a text (design width).
    std::vector<std::pair<QLabel*, int>> m_minimumWidths;
    double m_scale = 1.0;
    QFont m_designFont;
    QSize m_lampSize;
};

} // namespace darvent
