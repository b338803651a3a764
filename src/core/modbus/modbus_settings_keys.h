// The ModBus line's part of the settings file: the relay numbers of the ModBus groups, the
// device address and the baud rate.
#pragma once

namespace darvent {

class ModbusLink;
class SettingsRegistry;

void bindModbus(SettingsRegistry& registry, ModbusLink& modbus);

} // namespace darvent
