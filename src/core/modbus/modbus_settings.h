// The frame "Статус управления ModBus" of the settings tab: the line speed SetBaudeRate, whose
// divisor goes to the open adapter as soon as the operator picks it, and the device address
// Edit_adr_ModBus with its change and focus rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/common/property.h"

namespace darvent {

class ModbusLine;

namespace modbus_texts {
inline constexpr const char* kFrame = "Статус управления ModBus";
inline constexpr const char* kBaudLabel = "-- Скорость обмена";
inline constexpr const char* kAddressLabel = "-- Адрес прибора";
inline constexpr const char* kNoParity = "Нет контроля четности";
inline constexpr const char* kOneStopBit = "1 стоп бит";
inline constexpr std::array<const char*, 8> kBaudItems{"4800",  "9600",  "14400", "19200",
                                                       "38400", "56000", "57600", "115200"};
inline constexpr int kDefaultBaudItem = 1; // "9600"
inline constexpr const char* kDefaultAddress = "02";
} // namespace modbus_texts

class ModbusSettings {
public:
    explicit ModbusSettings(ModbusLine& line);
    ModbusSettings(const ModbusSettings&) = delete;
    ModbusSettings& operator=(const ModbusSettings&) = delete;

    // Selected item of SetBaudeRate and the text of Edit_adr_ModBus.
    Property<int> baudRateItem{modbus_texts::kDefaultBaudItem};
    Property<std::string> addressText{std::string(modbus_texts::kDefaultAddress)};

    // The operator picks a speed: the open adapter changes its rate at once.
    void selectBaudRate(int itemIndex);
    // The settings file sets the selection, and the open adapter takes its rate at once
    // (a closed one when it is next opened).
    void loadBaudRate(int itemIndex);

    // Any change of the address field's text (typing, pasting, loading the settings file).
    void changeAddress(const std::string& text);
    // The address field loses the focus.
    void addressFocusLeft();
    // The device address of the request: low byte of the field's decimal value.
    std::uint8_t deviceAddress() const;

private:
    ModbusLine& m_line;
    // The last accepted address text. The field's initial text counts as accepted, so that
    // a third digit typed into a fresh field is undone back to it, not to nothing.
    std::string m_remembered{modbus_texts::kDefaultAddress};
};

} // namespace darvent
