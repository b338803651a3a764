// The "mb ..." commands of darvent-sim: coils, address, exception answers, silence and late
// answers of the simulated ModBus device, and a one-line status.
#pragma once

#include "platform/sim/modbus_device_model.h"
#include "platform/sim/sim_console.h"

#include <string>

namespace darvent {

class ModbusConsole {
public:
    explicit ModbusConsole(ModbusDeviceModel& device) : m_device(device) {}

    // The line is a ModBus command (its first word is "mb").
    static bool handles(const std::string& line);
    SimConsole::Reply execute(const std::string& line);
    // "mb address=2 coils=1,3 requests=... answers=... exception=0 silent=0 late_ms=0"
    std::string statusLine() const;
    static std::string helpText();

private:
    ModbusDeviceModel& m_device;
};

} // namespace darvent
