#include "core/scenario/input_simulation.h"

#include "core/scenario/scenario_ports.h"

namespace darvent {

namespace {

std::size_t at(SimulatedPart part) { return static_cast<std::size_t>(part); }

// Both questions are asked at every poll, so that a press is taken by the poll that sees it
// and does not count again at the next.
bool pressed(KeyState& keys, Key key)
{
    const bool down = keys.isDown(key);
    const bool pressedSince = keys.wasPressedSinceLastQuery(key);
    return down || pressedSince;
}

} // namespace

InputSimulation::InputSimulation(ScenarioEventJournal& journal)
    : m_journal(journal), m_journalOnShow(simulationPanelsVisible.subscribe([this](bool shown) {
          // Scenarios run on simulated contacts from here on (or on the real ones again): the
          // journal must say so, since its contact lines then tell of no real input.
          if (shown)
              m_journal.inputSimulationOn();
          else
              m_journal.inputSimulationOff();
      }))
{}

void InputSimulation::toggleOnKeys(bool ctrl, bool fn, bool& latch, Property<bool>& visible)
{
    // The latch makes a held combination toggle once; it opens only when both keys are up.
    if (ctrl && fn && !latch) {
        visible.set(!visible.get());
        latch = true;
    } else if (!ctrl && !fn && latch) {
        latch = false;
    }
}

void InputSimulation::pollKeys(KeyState& keys)
{
    const bool f1 = pressed(keys, Key::F1);
    const bool f2 = pressed(keys, Key::F2);
    const bool ctrl = pressed(keys, Key::Control);
    toggleOnKeys(ctrl, f1, m_latchF1, simulationPanelsVisible);
    toggleOnKeys(ctrl, f2, m_latchF2, monitorPanelsVisible);
}

std::uint8_t InputSimulation::boxesValue(SimulatedPart part) const
{
    unsigned value = 0;
    const auto& row = boxes[at(part)];
    for (std::size_t k = 0; k < row.size(); ++k)
        if (row[k].get())
            value |= 1u << k;
    return static_cast<std::uint8_t>(value);
}

void InputSimulation::apply(SimulatedPart part)
{
    const std::uint8_t value = boxesValue(part);
    switch (part) {
    case SimulatedPart::Dk:
        m_dk = value;
        break;
    case SimulatedPart::KcLow:
        m_kc = static_cast<std::uint16_t>((m_kc & 0xFF00u) | value);
        break;
    case SimulatedPart::KcHigh:
        m_kc = static_cast<std::uint16_t>((m_kc & 0x00FFu) | (value << 8));
        break;
    case SimulatedPart::Mb:
        m_mb = value;
        break;
    }
}

void InputSimulation::reset(SimulatedPart part)
{
    switch (part) {
    case SimulatedPart::Dk:
        m_dk = 0;
        break;
    case SimulatedPart::KcLow:
        m_kc = static_cast<std::uint16_t>(m_kc & 0xFF00u);
        break;
    case SimulatedPart::KcHigh:
        m_kc = static_cast<std::uint16_t>(m_kc & 0x00FFu);
        break;
    case SimulatedPart::Mb:
        m_mb = 0;
        break;
    }
    for (auto& box : boxes[at(part)])
        box.set(false);
}

void InputSimulation::refreshStatus(int group, int step, bool busy)
{
    // Called at every receive poll; the text changes only with the cursor or Busy_mp3.
    const StatusInputs inputs{group, step, busy};
    if (inputs == m_statusInputs)
        return;
    m_statusInputs = inputs;
    statusText.set(std::string(kStepAutoStem) + std::to_string(group) + "." + std::to_string(step) +
                   ": Busy_mp3 = " + (busy ? "1" : "0"));
}

void InputSimulation::substitute(ScenarioInputs& inputs) const
{
    if (!simulationPanelsVisible.get())
        return;
    inputs.substituteStatusByte(kStatusDk, m_dk);
    inputs.substituteStatusByte(kStatusKcLow, static_cast<std::uint8_t>(m_kc & 0xFFu));
    inputs.substituteStatusByte(kStatusKcHigh, static_cast<std::uint8_t>(m_kc >> 8));
}

} // namespace darvent
