// The operator's actions on the scenario controls, as the windows forward them. Edits of
// the table controls themselves go straight into ScenarioTables.
#pragma once

#include "core/scenario/scenario_controls.h"

namespace darvent {

class ScenarioOperations {
public:
    virtual ~ScenarioOperations() = default;
    // StartStopScen, PauseScen: any mouse button pressed.
    virtual void startStopPressed() = 0;
    virtual void pausePressed() = 0;
    // SourceOpov, SetPriorityScenaryi: item chosen.
    virtual void selectSource(int index) = 0;
    virtual void selectPriority(int index) = 0;
    // In_group g _MB clicked (after its box changed).
    virtual void modbusGroupClicked(int g) = 0;
    // "Применить" and "Сброс" of a simulation panel.
    virtual void applySimulation(SimulatedPart part) = 0;
    virtual void resetSimulation(SimulatedPart part) = 0;
};

} // namespace darvent
