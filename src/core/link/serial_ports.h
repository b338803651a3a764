// The on-board serial ports: the probe that opens and configures each port number in turn,
// and the fallback port kept open when no USB adapter is present.
#pragma once

namespace darvent {

enum class PortResult {
    NotOpened,       // no such port, or it would not open
    Configured,      // opened and set to 57600 baud, 8N1
    SettingsRefused, // opened, but the port refused the settings
};

class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    // Opens port number n (0 ... 29), sets 57600 8N1 and closes it again.
    virtual PortResult probe(int n) = 0;
    // Opens the fallback port ("COM2"), sets its buffers, 57600 8N1, RTS clear and DTR set,
    // and keeps it open.
    virtual PortResult openFallback() = 0;
};

} // namespace darvent
