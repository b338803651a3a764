// Each subsystem's part of the settings file: its keys bound to its model with the effects
// an operator's change has, and its steps of the load. The composition root calls one
// function per subsystem it has.
#pragma once

#include <string>

#include "core/config/settings_registry.h"

namespace darvent {

class CommandImage;
class JournalSettings;
struct LinkView;
class MessagePlayer;
class ModbusLink;
class Scenarios;
class SystemState;
struct ShellView;

// Retention days, the two re-creation time texts and the re-creation time.
void bindJournalSettings(SettingsRegistry& registry, JournalSettings& journal);
// Device names and monitor check boxes, the console refresh, the block window transparency.
void bindSystemState(SettingsRegistry& registry, SystemState& state);
// Volume with the saved volume, pause and delay, the playlist.
void bindPlayer(SettingsRegistry& registry, MessagePlayer& player);
// The ModBus line: relay numbers of the ModBus groups, device address, baud rate.
void bindModbus(SettingsRegistry& registry, ModbusLink& modbus);
// The paging-console and priority choices and the four kinds of scenario table entries.
// Ticking a ModBus group by the load has its usual effect on that group's relay number
// field when the ModBus line is given.
void bindScenarios(SettingsRegistry& registry, Scenarios& scenarios, ModbusLink* modbus = nullptr);
// Command image entries 1 ... 101 and the controller address rule.
void bindCommandImage(SettingsRegistry& registry, CommandImage& image, LinkView& link);
// The main window's caption (written only) and its opacity, which the station never changes.
void bindMainWindow(SettingsRegistry& registry, ShellView& shell);

} // namespace darvent
