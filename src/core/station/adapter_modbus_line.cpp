#include "core/station/adapter_modbus_line.h"

#include "core/link/adapter_manager.h"

namespace darvent {

bool AdapterModbusLine::isOpen() const { return m_adapters.modbusOpen(); }

bool AdapterModbusLine::waitingBytes(std::uint32_t& count)
{
    AdapterQueues queues;
    if (m_adapters.queryModbus(queues) != adapter_status::kOk)
        return false;
    count = queues.receive;
    return true;
}

bool AdapterModbusLine::read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got)
{
    got = 0;
    if (!m_adapters.modbusOpen())
        return false;
    return m_driver.read(m_adapters.modbusHandle(), buffer, n, got) == adapter_status::kOk;
}

void AdapterModbusLine::write(const std::uint8_t* data, std::uint32_t n)
{
    std::uint32_t written = 0;
    if (m_adapters.modbusOpen())
        m_driver.write(m_adapters.modbusHandle(), data, n, written);
}
void AdapterModbusLine::applyBaudIndex(int itemIndex) { m_adapters.setModbusBaudIndex(itemIndex); }

} // namespace darvent
