// The on-board serial ports of a station that has none to probe: the simulated
// installation and named devices.
#pragma once

#include "core/link/serial_ports.h"

namespace darvent {

class NullSerialPorts final : public SerialPorts {
public:
    PortResult probe(int) override { return PortResult::NotOpened; }
    PortResult openFallback() override { return PortResult::NotOpened; }
};

} // namespace darvent
