#include "platform/sim/sim_adapter_driver.h"

namespace darvent {

using namespace adapter_status;

SimAdapterDriver::SimAdapterDriver(ControllerModel& model, std::function<std::int64_t()> nowMs)
    : m_model(model), m_nowMs(std::move(nowMs))
{}

void SimAdapterDriver::unplug()
{
    if (!m_plugged)
        return;
    m_plugged = false;
    for (auto& [id, h] : m_handles)
        h.alive = false;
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

bool SimAdapterDriver::isOpen(std::uint32_t adapter) const
{
    for (const auto& [id, h] : m_handles)
        if (h.adapter == adapter && h.alive)
            return true;
    return false;
}

std::uint16_t SimAdapterDriver::divisor(std::uint32_t adapter) const
{
    for (const auto& [id, h] : m_handles)
        if (h.adapter == adapter && h.alive)
            return h.divisor;
    return 0;
}

AdapterStatus SimAdapterDriver::countAdapters(std::uint32_t& count)
{
    count = m_plugged ? kAdapterCount : 0;
    return kOk;
}

AdapterStatus SimAdapterDriver::describe(std::uint32_t index, std::string& description)
{
    if (!m_plugged || index >= kAdapterCount)
        return kDeviceNotFound;
    description = index == kControllerAdapter ? kControllerDescription : kModbusDescription;
    return kOk;
}

AdapterStatus SimAdapterDriver::openByDescription(const std::string& description, AdapterHandle& handle)
{
    if (!m_plugged)
        return kDeviceNotFound;
    std::uint32_t adapter = 0;
    if (description == kControllerDescription)
        adapter = kControllerAdapter;
    else if (description == kModbusDescription)
        adapter = kModbusAdapter;
    else
        return kDeviceNotFound;
    // Like the real driver, an adapter is opened by one owner at a time.
    if (isOpen(adapter))
        return kDeviceNotOpened;
    handle = m_nextHandle++;
    m_handles[handle] = Handle{adapter, true, 0};
    return kOk;
}

AdapterStatus SimAdapterDriver::lookUp(AdapterHandle handle, Handle*& found)
{
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return kInvalidHandle;
    if (!it->second.alive)
        return kIoError;
    found = &it->second;
    return kOk;
}

SimLinePeer* SimAdapterDriver::peerOf(std::uint32_t adapter)
{
    return adapter == kControllerAdapter ? static_cast<SimLinePeer*>(&m_model) : m_modbusPeer;
}

AdapterStatus SimAdapterDriver::setDivisor(AdapterHandle handle, std::uint16_t divisor)
{
    Handle* h = nullptr;
    if (const AdapterStatus s = lookUp(handle, h); s != kOk)
        return s;
    if (divisor == 0)
        return kInvalidBaudRate;
    h->divisor = divisor;
    return kOk;
}

AdapterStatus SimAdapterDriver::setUsbParameters(AdapterHandle handle, std::uint32_t, std::uint32_t)
{
    Handle* h = nullptr;
    return lookUp(handle, h);
}

AdapterStatus SimAdapterDriver::setFlowControl(AdapterHandle handle, std::uint16_t, std::uint8_t, std::uint8_t)
{
    Handle* h = nullptr;
    return lookUp(handle, h);
}

AdapterStatus SimAdapterDriver::getStatus(AdapterHandle handle, AdapterQueues& queues)
{
    Handle* h = nullptr;
    if (const AdapterStatus s = lookUp(handle, h); s != kOk)
        return s;
    queues = AdapterQueues{};
    if (SimLinePeer* peer = peerOf(h->adapter)) {
        peer->advance(m_nowMs());
        queues.receive = static_cast<std::uint32_t>(peer->pendingOutput());
    }
    // Writes reach the peer at once, so the transmit queue is always empty.
    return kOk;
}

AdapterStatus SimAdapterDriver::read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got)
{
    got = 0;
    Handle* h = nullptr;
    if (const AdapterStatus s = lookUp(handle, h); s != kOk)
        return s;
    if (buffer == nullptr && n > 0)
        return kInvalidParameter;
    if (SimLinePeer* peer = peerOf(h->adapter)) {
        peer->advance(m_nowMs());
        got = static_cast<std::uint32_t>(peer->readOutput(buffer, n));
    }
    return kOk;
}

AdapterStatus SimAdapterDriver::write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                                      std::uint32_t& written)
{
    written = 0;
    Handle* h = nullptr;
    if (const AdapterStatus s = lookUp(handle, h); s != kOk)
        return s;
    if (data == nullptr && n > 0)
        return kInvalidParameter;
    if (SimLinePeer* peer = peerOf(h->adapter))
        peer->receive(data, n, m_nowMs());
    written = n; // with no device on the line the bytes simply go nowhere
    return kOk;
}

AdapterStatus SimAdapterDriver::close(AdapterHandle handle)
{
    const auto it = m_handles.find(handle);
    if (it == m_handles.end())
        return kInvalidHandle;
    m_handles.erase(it);
    return kOk;
}

} // namespace darvent
