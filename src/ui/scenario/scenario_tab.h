// A scenario tab page ("Сценарии от DK", the two KC tabs, "Сценарии от ModBus"): the
// background picture, the priority caption, eight group panels in two columns, and the
// hidden service panels (simulation, input monitor, and on the DK tab Panel_StatUpravl).
#pragma once

#include <QScrollArea>

#include "core/scenario/scenario_controls.h"

namespace darvent {

class InputSimulation;
class ScenarioOperations;
class ScenarioTables;
struct ContactLamps;
struct DiagnosticCaptions;
struct LinkView;
struct ModbusView;
struct ScenarioView;

// What a scenario tab draws and forwards; the last three may be absent in a test.
struct ScenarioTabParts {
    ScenarioTables& tables;
    const ScenarioView& view;
    InputSimulation& simulation;
    ScenarioOperations& operations;
    const ContactLamps* contactLamps = nullptr;
    const DiagnosticCaptions* diagnostics = nullptr;
    const LinkView* link = nullptr;
    // The ModBus poll's traffic lamps, drawn on the ModBus tab.
    const ModbusView* modbus = nullptr;
};

class ScenarioTab final : public QScrollArea {
    Q_OBJECT
public:
    ScenarioTab(const ScenarioTabLayout& tab, ScenarioTabParts parts, QWidget* parent = nullptr);

private:
    void buildSimulationPanel(const ScenarioTabLayout& tab, ScenarioTabParts& parts, QWidget* canvas);
    void buildMonitorPanel(const ScenarioTabLayout& tab, ScenarioTabParts& parts, QWidget* canvas);
    void buildDiagnosticPanel(ScenarioTabParts& parts, QWidget* canvas);
    void buildModbusLamps(const ScenarioTabParts& parts, QWidget* canvas);
};

} // namespace darvent
