/*
 * Sets the battery fault in the model, then marks as monitored in the station's state the blocks
 * and consoles the model reports present.
 */
#include "ui/sim/demo_installation.h"

#include "core/state/state_controls.h"
#include "platform/sim/controller_model.h"

namespace darvent {

void prepareDemoInstallation(ControllerModel& model, StateControls& state)
{
    model.setBatteryFault(kDemoFaultyBlock, true);
    for (int n = 1; n <= kBlockCount; ++n)
        if (model.block(n).present)
            state.setMonitored(blockDevice(n), true);
    // Absent devices are skipped, not switched off.
    for (int m = 1; m <= kConsoleCount; ++m)
        if (model.console(m).present)
            state.setMonitored(consoleDevice(m), true);
}

} // namespace darvent
