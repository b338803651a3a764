// The scenarios' part of the settings file: the paging-console and priority choices and the
// four kinds of scenario table entries.
#pragma once

#include <functional>

namespace darvent {

class Scenarios;
class SettingsRegistry;

// Ticking a ModBus group by the load has its usual effect on that group's relay number
// field: the station hands the ModBus line's reaction in as `modbusGroupTicked`.
void bindScenarios(SettingsRegistry& registry, Scenarios& scenarios,
                   std::function<void(int group, bool ticked)> modbusGroupTicked = {});

} // namespace darvent
