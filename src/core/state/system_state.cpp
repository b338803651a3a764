#include "core/state/system_state.h"

namespace darvent {

SystemState::SystemState(Scheduler& scheduler, CommandImage& image, StatusSource& status, StateInputs inputs,
                         StateOutputs outputs)
    : m_overview(status, m_panels, inputs.source, inputs.simulation, inputs.modbus, outputs.faultSummary),
      m_console(std::move(outputs.startButtonRelease), image, inputs.dkPass, outputs.setAddressEnabled),
      m_nameEditor(m_panels), m_blockStatus(scheduler, status)
{}

StateViews SystemState::views()
{
    return StateViews{m_panels, m_overview.lamps(), m_console.view(), m_nameEditor.view(), m_blockStatus.view(), *this};
}

void SystemState::setMonitored(int device, bool monitored)
{
    // The check box only marks the device; the next drawing of fresh status shows it.
    if (validDevice(device))
        m_panels.device(device).monitored.set(monitored);
}

} // namespace darvent
