// The on-board serial ports on Linux: port number N is /dev/ttyS<N>, and the "COM2"
// fallback is /dev/ttyS1, the second on-board port.
#pragma once

#include "core/link/serial_ports.h"

#include <functional>
#include <string>

namespace darvent {

class TtySerialPorts final : public SerialPorts {
public:
    using PortPath = std::function<std::string(int)>;

    TtySerialPorts();
    // Other device paths, so that a test can point the probe and the fallback at
    // pseudo-terminals and missing files.
    TtySerialPorts(PortPath portPath, std::string fallbackPath);
    ~TtySerialPorts() override;

    TtySerialPorts(const TtySerialPorts&) = delete;
    TtySerialPorts& operator=(const TtySerialPorts&) = delete;

    PortResult probe(int n) override;
    PortResult openFallback() override;

    // Whether the fallback port is held open.
    bool fallbackOpen() const { return m_fallbackFd >= 0; }

    static std::string defaultPortPath(int n);

private:
    PortPath m_portPath;
    std::string m_fallbackPath;
    int m_fallbackFd = -1;
};

} // namespace darvent
