// The window's control names of the scenario tabs, given to the roles the core describes
// them by (core/scenario/scenario_controls.h): the one table the scenario pages take every
// objectName from.
#pragma once

#include <QString>

#include "core/scenario/scenario_controls.h"

namespace darvent {

// The names of one scenario tab's page and of its own controls outside the group panels.
struct ScenarioTabNames {
    const char* page;            // the tab page
    const char* priorityLabel;   // priority caption of the tab's source
    const char* simulationPanel; // hidden simulation panel
    int firstSimulationBox;      // its boxes: CheckBoxN ... CheckBoxN+7
    const char* applyButton;     // "Применить"
    const char* resetButton;     // "Сброс"
    const char* statusLabel;     // "Step Auto = ..."
    const char* monitorPanel;    // hidden input monitor panel
};

// The tab whose simulation panel sets this part of the simulated inputs; every tab sets its own.
const ScenarioTabNames& scenarioTabNames(SimulatedPart part);

// A table control: stem + g [+ "_" + s [+ "_" + o]] + source suffix; the relay number edits
// of the ModBus tab go without the suffix.
QString scenarioControlName(const ScenarioControl& control);
QString scenarioControlName(ControlStem stem, Source source, int group, int step = 0, int alertGroup = 0);
// The panel holding group g of the source.
QString scenarioGroupPanelName(Source source, int group);
// The input monitor lamp of group g of the source.
QString monitorLampName(Source source, int group);

} // namespace darvent
