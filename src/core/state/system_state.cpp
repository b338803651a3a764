#include "core/state/system_state.h"

namespace darvent {

SystemState::SystemState(Scheduler& scheduler, CommandImage& image, StatusSource& status, StateInputs inputs,
                         StateOutputs outputs)
    : m_overview(status, m_panels, inputs.source, inputs.simulation, inputs.modbus, outputs.faultSummary),
      m_console(scheduler, image, inputs.dkPass, outputs.setAddressEnabled), m_nameEditor(m_panels),
      m_blockStatus(scheduler, status)
{
}

} // namespace darvent
