/*
 * Connects serial-line calls directly to simulated devices in memory. The driver hands out line
 * objects owned by the caller and keeps plain pointers to them, while each line points back;
 * whichever side is destroyed first removes the link held by the other. Reads and writes find
 * their peer through the driver, advance it to the current time and then move bytes. Unplugging
 * kills the open lines for good, so a caller has to open new ones after plugging in again.
 */
#include "platform/sim/sim_adapter_driver.h"

namespace darvent {

SimAdapterDriver::SimAdapterDriver(ControllerModel& model, std::function<std::int64_t()> nowMs)
    : m_model(model), m_nowMs(std::move(nowMs))
{}

SimAdapterDriver::~SimAdapterDriver()
{
    // Callers may keep their lines longer than the driver. The null pointer makes later calls on
    // them return IoError and keeps their destructors from calling forget on a destroyed driver.
    for (SimSerialLine* line : m_lines)
        line->m_driver = nullptr;
}

void SimAdapterDriver::unplug()
{
    if (!m_plugged)
        return;
    // The flag and the lines change before the callback runs, so a callback that lists or opens
    // adapters already meets the new state.
    m_plugged = false;
    for (SimSerialLine* line : m_lines)
        line->m_alive = false;
    m_model.advance(m_nowMs());
    m_model.discardOutput();
    if (m_modbusPeer)
        m_modbusPeer->discardOutput();
    if (m_devicesChanged)
        m_devicesChanged();
}

void SimAdapterDriver::plug()
{
    if (m_plugged)
        return;
    m_plugged = true;
    // Whatever the controller sent while nothing listened never reached an adapter.
    m_model.advance(m_nowMs());
    m_model.discardOutput();
    if (m_modbusPeer) {
        m_modbusPeer->advance(m_nowMs());
        m_modbusPeer->discardOutput();
    }
    if (m_devicesChanged)
        m_devicesChanged();
}

const SimSerialLine* SimAdapterDriver::liveLine(std::uint32_t adapter) const
{
    // A dead line stays in the list until its owner destroys it, so one adapter can have a dead
    // and a live entry together; the alive flag tells them apart.
    for (const SimSerialLine* line : m_lines)
        if (line->m_adapter == adapter && line->m_alive)
            return line;
    return nullptr;
}

bool SimAdapterDriver::isOpen(std::uint32_t adapter) const { return liveLine(adapter) != nullptr; }

std::uint16_t SimAdapterDriver::divisor(std::uint32_t adapter) const
{
    const SimSerialLine* line = liveLine(adapter);
    return line ? line->m_divisor : 0;
}

LineResult<AdapterList> SimAdapterDriver::listAdapters()
{
    if (!m_plugged)
        return AdapterList{};
    return AdapterList{{std::string(kControllerDescription), kControllerIdentity},
                       {std::string(kModbusDescription), kModbusIdentity}};
}

LineResult<std::unique_ptr<SerialLine>> SimAdapterDriver::open(const AdapterEntry& entry)
{
    if (!m_plugged)
        return LineError::DeviceNotFound;
    // A non-empty identity decides alone, even if the description differs; the description counts
    // only when the identity is empty.
    const auto is = [&](const char* identity, const char* description) {
        return entry.identity.empty() ? entry.description == description : entry.identity == identity;
    };
    std::uint32_t adapter = 0;
    if (is(kControllerIdentity, kControllerDescription))
        adapter = kControllerAdapter;
    else if (is(kModbusIdentity, kModbusDescription))
        adapter = kModbusAdapter;
    else
        return LineError::DeviceNotFound;
    // Like the real adapters, one is opened by one owner at a time.
    if (isOpen(adapter))
        return LineError::DeviceNotOpened;
    // The line registers itself with the driver on construction, which makes isOpen true, and its
    // destructor frees the adapter for the next open.
    return std::unique_ptr<SerialLine>(std::make_unique<SimSerialLine>(*this, adapter));
}

SimLinePeer* SimAdapterDriver::peerOf(std::uint32_t adapter)
{
    return adapter == kControllerAdapter ? static_cast<SimLinePeer*>(&m_model) : m_modbusPeer;
}

void SimAdapterDriver::forget(SimSerialLine* line) { std::erase(m_lines, line); }

SimSerialLine::SimSerialLine(SimAdapterDriver& driver, std::uint32_t adapter) : m_driver(&driver), m_adapter(adapter)
{
    m_driver->m_lines.push_back(this);
}

SimSerialLine::~SimSerialLine()
{
    if (m_driver)
        m_driver->forget(this);
}

SimLinePeer* SimSerialLine::peer(std::optional<LineError>& error)
{
    if (!m_driver || !m_alive) {
        error = LineError::IoError;
        return nullptr;
    }
    SimLinePeer* peer = m_driver->peerOf(m_adapter);
    // Advancing before any bytes move lets a read find output that has fallen due by now, and lets
    // a write reach a peer whose time is current.
    if (peer)
        peer->advance(m_driver->m_nowMs());
    return peer;
}

LineResult<void> SimSerialLine::setRate(LineRate rate)
{
    if (!m_driver || !m_alive)
        return LineError::IoError;
    // Zero is refused because divisor() reports 0 for a line whose rate was not set.
    if (rate.divisor == 0)
        return LineError::InvalidBaudRate;
    m_divisor = rate.divisor;
    return {};
}

LineResult<std::size_t> SimSerialLine::readWaiting(std::span<std::uint8_t> into)
{
    std::optional<LineError> error;
    SimLinePeer* line = peer(error);
    if (error)
        return *error;
    // A null peer without an error is a line with no device: it reads as zero bytes, not as a
    // failure.
    return line ? line->readOutput(into.data(), into.size()) : std::size_t{0};
}

LineResult<std::size_t> SimSerialLine::write(std::span<const std::uint8_t> bytes)
{
    std::optional<LineError> error;
    SimLinePeer* line = peer(error);
    if (error)
        return *error;
    // With no device on the line the bytes simply go nowhere.
    if (line)
        line->receive(bytes.data(), bytes.size(), m_driver->m_nowMs());
    return bytes.size();
}

LineResult<std::size_t> SimSerialLine::unsentBytes()
{
    if (!m_driver || !m_alive)
        return LineError::IoError;
    return std::size_t{0};
}

} // namespace darvent
