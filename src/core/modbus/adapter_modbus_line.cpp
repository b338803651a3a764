/*
 * Passes the ModBus line calls on to the adapter manager and the driver. Open state and handle are
 * asked of the manager on each read or write, so no handle kept here can go stale.
 */
#include "core/modbus/adapter_modbus_line.h"

#include "core/link/adapter_manager.h"

namespace darvent {

bool AdapterModbusLine::isOpen() const { return m_adapters.modbusOpen(); }

AdapterStatus AdapterModbusLine::queryStatus(AdapterQueues& queues) { return m_adapters.queryModbus(queues); }

AdapterStatus AdapterModbusLine::read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got)
{
    // Cleared before the open check, so the kInvalidHandle path also leaves a count of 0.
    got = 0;
    if (!m_adapters.modbusOpen())
        return adapter_status::kInvalidHandle;
    return m_driver.read(m_adapters.modbusHandle(), buffer, n, got);
}

AdapterStatus AdapterModbusLine::write(const std::uint8_t* data, std::uint32_t n, std::uint32_t& written)
{
    written = 0;
    if (!m_adapters.modbusOpen())
        return adapter_status::kInvalidHandle;
    return m_driver.write(m_adapters.modbusHandle(), data, n, written);
}

void AdapterModbusLine::applyBaudIndex(int itemIndex) { m_adapters.setModbusBaudIndex(itemIndex); }

void AdapterModbusLine::rememberBaudIndex(int itemIndex) { m_adapters.rememberModbusBaudIndex(itemIndex); }

} // namespace darvent
