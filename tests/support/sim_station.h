// A whole station on the simulated controller, both on one virtual clock: the station's
// timers and the simulated line advance together with the manual scheduler, and every
// service the simulator does not stand in for is a fake.
#pragma once

#include "core/station/station.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"
#include "platform/null_serial_ports.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {

struct SimStation {
    ManualScheduler scheduler;
    // The station's timers exist before the station is made.
    bool timersMade = (scheduler.createStationTimers(), true);
    ControllerModel model;
    SimAdapterDriver driver{model, [this] { return scheduler.now(); }};
    StationFakes fakes;
    NullSerialPorts ports;
    Station station{fakes.environment(scheduler, driver, ports)};
};

} // namespace darvent
