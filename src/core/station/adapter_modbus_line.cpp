/*
 * Forwards the ModBus line's calls to the adapter manager, keeping no line or state of its own.
 */
#include "core/station/adapter_modbus_line.h"

#include "core/link/adapter_manager.h"

namespace darvent {

bool AdapterModbusLine::isOpen() const { return m_adapters.modbusOpen(); }

LineResult<std::size_t> AdapterModbusLine::readWaiting(std::span<std::uint8_t> into)
{
    // Fetched anew on each call and not kept, because the manager owns the line and may have
    // closed it since.
    SerialLine* line = m_adapters.modbusLine();
    if (!line)
        return LineError::DeviceNotOpened;
    LineResult<std::size_t> read = line->readWaiting(into);
    if (!read)
        m_adapters.lineFailed(AdapterRole::Modbus, read.error());
    return read;
}

LineResult<std::size_t> AdapterModbusLine::write(std::span<const std::uint8_t> bytes)
{
    SerialLine* line = m_adapters.modbusLine();
    if (!line)
        return LineError::DeviceNotOpened;
    LineResult<std::size_t> written = line->write(bytes);
    // The manager hears of the failure first, then the caller gets the same error; the line
    // pointer is not used again after that.
    if (!written)
        m_adapters.lineFailed(AdapterRole::Modbus, written.error());
    return written;
}

void AdapterModbusLine::applyBaudIndex(int itemIndex) { m_adapters.setModbusBaudIndex(itemIndex); }

void AdapterModbusLine::setReopenedHandler(std::function<void()> reopened)
{
    m_adapters.setModbusReopenedHandler(std::move(reopened));
}

} // namespace darvent
