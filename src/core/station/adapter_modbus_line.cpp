#include "core/station/adapter_modbus_line.h"

#include "core/link/adapter_manager.h"

namespace darvent {

bool AdapterModbusLine::isOpen() const { return m_adapters.modbusOpen(); }

LineResult<std::size_t> AdapterModbusLine::readWaiting(std::span<std::uint8_t> into)
{
    SerialLine* line = m_adapters.modbusLine();
    if (!line)
        return LineError::DeviceNotOpened;
    return line->readWaiting(into);
}

LineResult<std::size_t> AdapterModbusLine::write(std::span<const std::uint8_t> bytes)
{
    SerialLine* line = m_adapters.modbusLine();
    if (!line)
        return LineError::DeviceNotOpened;
    return line->write(bytes);
}

void AdapterModbusLine::applyBaudIndex(int itemIndex) { m_adapters.setModbusBaudIndex(itemIndex); }

} // namespace darvent
