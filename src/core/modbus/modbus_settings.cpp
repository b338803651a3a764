#include "core/modbus/modbus_settings.h"

#include "core/modbus/field_rules.h"
#include "core/modbus/modbus_line.h"

namespace darvent {

ModbusSettings::ModbusSettings(ModbusLine& line) : m_line(line) {}

void ModbusSettings::selectBaudRate(int itemIndex)
{
    baudRateItem.set(itemIndex);
    m_line.applyBaudIndex(itemIndex);
}

void ModbusSettings::loadBaudRate(int itemIndex)
{
    // The tab shows the loaded speed, so the open line runs at it too: a device set to
    // 19200 baud is reached right after a restart, not only after the next replug.
    baudRateItem.set(itemIndex);
    m_line.applyBaudIndex(itemIndex);
}

void ModbusSettings::changeAddress(const std::string& text)
{
    addressText.set(field_rules::addressAfterChange(text, m_remembered));
}

void ModbusSettings::addressFocusLeft() { changeAddress(field_rules::addressOnLeave(addressText.get())); }

std::uint8_t ModbusSettings::deviceAddress() const
{
    // The change rules keep the field at one or two digits.
    unsigned value = 0;
    for (char c : addressText.get()) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace darvent
