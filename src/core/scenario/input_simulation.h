// The hidden service panels of the scenario tabs: simulated contacts that replace the real
// ones while the simulation panels are shown (journalled when that begins and ends), the
// Ctrl+F1 / Ctrl+F2 toggles, and the "Step Auto" status line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/common/property.h"
#include "core/scenario/scenario_controls.h"
#include "core/shell/key_state.h"

namespace darvent {

class ScenarioEventJournal;
class ScenarioInputs;

inline constexpr const char* kStepAutoStem = "Step Auto = ";

class InputSimulation {
public:
    // Showing and hiding the simulation panels is journalled, whoever does it.
    explicit InputSimulation(ScenarioEventJournal& journal);
    InputSimulation(const InputSimulation&) = delete;
    InputSimulation& operator=(const InputSimulation&) = delete;

    // The four simulation panels and Panel_StatUpravl (Ctrl+F1); while they are shown the
    // simulated contacts replace the real ones.
    Property<bool> simulationPanelsVisible{false};
    // The four input monitor panels (Ctrl+F2).
    Property<bool> monitorPanelsVisible{false};
    // The eight boxes of each simulation panel, by panel (SimulatedPart order).
    std::array<std::array<Property<bool>, 8>, 4> boxes{};
    // Label651, Label1948, Label1958, Label1968 all show this text.
    Property<std::string> statusText{kStepAutoStem};

    // Every receive poll (10 ms): the key toggles, Ctrl+F1 before Ctrl+F2. A key counts as
    // pressed when it is down or was pressed since the previous poll.
    void pollKeys(KeyState& keys);
    // "Применить": the panel's part of the simulated values from its boxes.
    void apply(SimulatedPart part);
    // "Сброс": the panel's part cleared and its boxes unticked.
    void reset(SimulatedPart part);
    // Every receive poll: "Step Auto = g.s: Busy_mp3 = b".
    void refreshStatus(int group, int step, bool busy);

    // First thing of every scenario tick: while the simulation panels are shown, the
    // paging-console and controller contact bytes are replaced by the simulated ones. The
    // ModBus byte is left to the overview drawing.
    void substitute(ScenarioInputs& inputs) const;

    std::uint8_t simulatedDk() const { return m_dk; }
    std::uint16_t simulatedKc() const { return m_kc; } // low byte groups 1-8, high byte 9-16
    std::uint8_t simulatedMb() const { return m_mb; }

private:
    std::uint8_t boxesValue(SimulatedPart part) const;
    static void toggleOnKeys(bool ctrl, bool fn, bool& latch, Property<bool>& visible);

    ScenarioEventJournal& m_journal;
    Subscription m_journalOnShow;
    std::uint8_t m_dk = 0;
    std::uint16_t m_kc = 0;
    std::uint8_t m_mb = 0;
    bool m_latchF1 = false;
    bool m_latchF2 = false;
    // What the status line was last made of: it is made anew only when that changes.
    struct StatusInputs {
        int group = -1;
        int step = -1;
        bool busy = false;
        friend bool operator==(const StatusInputs&, const StatusInputs&) = default;
    } m_statusInputs;
};

} // namespace darvent
