#include "platform/serial/tty_serial_ports.h"

#include "platform/serial/tty_line.h"

#include <fcntl.h>
#include <unistd.h>

namespace darvent {

namespace {

constexpr std::uint32_t kPortRate = 57600;

// Existing device only: no O_CREAT. O_NONBLOCK keeps the open from waiting for a carrier
// that an RS-485 converter never raises.
int openPort(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

bool configure(int fd) { return tty_line::makeRaw8N1(fd) == 0 && tty_line::setRate(fd, kPortRate) == 0; }

} // namespace

TtySerialPorts::TtySerialPorts() : TtySerialPorts(defaultPortPath, defaultPortPath(1)) {}

TtySerialPorts::TtySerialPorts(PortPath portPath, std::string fallbackPath)
    : m_portPath(std::move(portPath)), m_fallbackPath(std::move(fallbackPath))
{}

TtySerialPorts::~TtySerialPorts()
{
    if (m_fallbackFd >= 0)
        ::close(m_fallbackFd);
}

std::string TtySerialPorts::defaultPortPath(int n) { return "/dev/ttyS" + std::to_string(n); }

PortResult TtySerialPorts::probe(int n)
{
    const int fd = openPort(m_portPath(n));
    if (fd < 0)
        return PortResult::NotOpened;
    const bool configured = configure(fd);
    ::close(fd);
    return configured ? PortResult::Configured : PortResult::SettingsRefused;
}

PortResult TtySerialPorts::openFallback()
{
    if (m_fallbackFd >= 0) {
        ::close(m_fallbackFd);
        m_fallbackFd = -1;
    }
    const int fd = openPort(m_fallbackPath);
    if (fd < 0)
        return PortResult::NotOpened;
    // Linux gives no control over a serial port's driver buffer sizes; the kernel's own
    // buffers are used as they are.
    if (!configure(fd)) {
        ::close(fd);
        return PortResult::SettingsRefused;
    }
    // RTS low, DTR high, as the port is left for the installation. A port without modem
    // lines (a pseudo-terminal) has nothing to set, which is no failure.
    tty_line::setModemLines(fd, false, true);
    m_fallbackFd = fd;
    return PortResult::Configured;
}

} // namespace darvent
