// The ModBus line on the adapter manager's second adapter: the manager knows whether it is
// open and its handle, the driver moves the bytes.
#pragma once

#include "core/modbus/modbus_line.h"

namespace darvent {

class AdapterManager;

class AdapterModbusLine final : public ModbusLine {
public:
    AdapterModbusLine(AdapterManager& adapters, AdapterDriver& driver) : m_adapters(adapters), m_driver(driver) {}

    bool isOpen() const override;
    AdapterStatus queryStatus(AdapterQueues& queues) override;
    AdapterStatus read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override;
    AdapterStatus write(const std::uint8_t* data, std::uint32_t n, std::uint32_t& written) override;
    void applyBaudIndex(int itemIndex) override;
    void rememberBaudIndex(int itemIndex) override;

private:
    AdapterManager& m_adapters;
    AdapterDriver& m_driver;
};

} // namespace darvent
