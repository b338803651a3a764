// The scenario tables the demonstration starts with when nothing has been configured: every
// input of every source has one armed step that addresses one alert group and plays the
// first message once, so closing any contact of the simulated installation is heard.
#pragma once

namespace darvent {

class ScenarioTables;

// True when it filled the tables; tables where any group is enabled are left alone.
bool seedDemoScenario(ScenarioTables& tables, bool withMessage);

} // namespace darvent
