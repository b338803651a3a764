// The ModBus line on the adapter manager's second adapter: the manager knows whether it is
// open and its handle, the driver moves the bytes.
#pragma once

#include "core/modbus/modbus_line.h"

namespace darvent {

class AdapterDriver;
class AdapterManager;

class AdapterModbusLine final : public ModbusLine {
public:
    AdapterModbusLine(AdapterManager& adapters, AdapterDriver& driver) : m_adapters(adapters), m_driver(driver) {}

    bool isOpen() const override;
    bool waitingBytes(std::uint32_t& count) override;
    bool read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override;
    void write(const std::uint8_t* data, std::uint32_t n) override;
    void applyBaudIndex(int itemIndex) override;

private:
    AdapterManager& m_adapters;
    AdapterDriver& m_driver;
};

} // namespace darvent
