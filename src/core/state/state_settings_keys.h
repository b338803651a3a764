// The system state's part of the settings file: device names and monitor check boxes, the
// console refresh of the load, the block status window's transparency.
#pragma once

namespace darvent {

class SettingsRegistry;
class SystemState;

void bindSystemState(SettingsRegistry& registry, SystemState& state);

} // namespace darvent
