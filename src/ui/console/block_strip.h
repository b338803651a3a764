// One block strip of the zone console: the label "ZBn" and, for SP1 ... SP8, the zone
// label, its lamp and its zone button.
#pragma once

#include <QFrame>

#include "core/state/state_controls.h"

namespace darvent {

class Lamp;
class PanelButton;

class BlockStrip final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 97;

    BlockStrip(int block, const ZoneConsoleView& view, StateControls& controls, QWidget* parent);

    PanelButton* zoneButton(int k) const { return m_buttons.at(static_cast<std::size_t>(k - 1)); }
    Lamp* zoneLamp(int k) const { return m_lamps.at(static_cast<std::size_t>(k - 1)); }

    // Names of the zone button and lamp (ZBn, SPk).
    static QString buttonName(int block, int k);
    static QString lampName(int block, int k);

private:
    std::array<PanelButton*, kZoneCount> m_buttons{};
    std::array<Lamp*, kZoneCount> m_lamps{};
};

} // namespace darvent
