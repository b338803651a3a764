// The ModBus line on the adapter manager's second adapter: the manager holds the open line,
// remembers the rate for the next opening, and hears of every failed call, so a device that
// has gone is closed and tried again.
#pragma once

#include "core/modbus/modbus_line.h"

namespace darvent {

class AdapterManager;

class AdapterModbusLine final : public ModbusLine {
public:
    explicit AdapterModbusLine(AdapterManager& adapters) : m_adapters(adapters) {}

    bool isOpen() const override;
    LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override;
    LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override;
    void applyBaudIndex(int itemIndex) override;
    void setReopenedHandler(std::function<void()> reopened) override;

private:
    AdapterManager& m_adapters;
};

} // namespace darvent
