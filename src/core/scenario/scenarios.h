// The scenario engine as the station holds it: the tables, the run view, the input
// simulation and the run itself, wired to the station's inputs, player, journal and
// command image.
#pragma once

#include <string>

#include "core/scenario/input_simulation.h"
#include "core/scenario/scenario_engine.h"
#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_ports.h"
#include "core/scenario/scenario_tables.h"
#include "core/scenario/scenario_view.h"

namespace darvent {

class Scenarios final : public ScenarioOperations {
public:
    Scenarios(Scheduler& scheduler, ScenarioInputs& inputs, ScenarioPlayer& player, ScenarioEventJournal& journal,
              CommandImage& image)
        : m_simulation(journal), m_engine(scheduler, m_tables, m_view, m_simulation, inputs, player, journal, image),
          m_player(player)
    {}
    Scenarios(const Scenarios&) = delete;
    Scenarios& operator=(const Scenarios&) = delete;

    ScenarioTables& tables() { return m_tables; }
    const ScenarioTables& tables() const { return m_tables; }
    ScenarioView& view() { return m_view; }
    const ScenarioView& view() const { return m_view; }
    InputSimulation& simulation() { return m_simulation; }
    const InputSimulation& simulation() const { return m_simulation; }
    ScenarioEngine& engine() { return m_engine; }
    const ScenarioEngine& engine() const { return m_engine; }

    void startStopPressed() override { m_engine.startStopPressed(); }
    void pausePressed() override { m_engine.pausePressed(); }
    void selectSource(int index) override { m_engine.selectSource(index); }
    void selectPriority(int index) override { m_engine.selectPriority(index); }
    void modbusGroupClicked(int g) override { m_tables.modbusGroupClicked(g); }
    void applySimulation(SimulatedPart part) override { m_simulation.apply(part); }
    void resetSimulation(SimulatedPart part) override { m_simulation.reset(part); }

    // Every receive poll (10 ms), whether the controller link is open or not: the hidden
    // panels' key toggles and the "Step Auto" status line.
    void receivePoll(KeyState& keys)
    {
        m_simulation.pollKeys(keys);
        m_simulation.refreshStatus(m_engine.cursor().group, m_engine.cursor().step, m_player.busy());
    }

    // Unattended start after start-up: the run starts as if the operator pressed
    // "Запустить сценарий". False (with the reason) when scenarios are switched off.
    bool startUnattended(std::string& reason)
    {
        if (m_view.alertSourceIndex.get() == 0) {
            reason = "scenarios are switched off (SourceOpov is \"откл\"); no scenario run started";
            return false;
        }
        if (!m_engine.running())
            m_engine.startStopPressed();
        if (!m_engine.running()) {
            reason = "the start button \"Запустить сценарий\" is disabled; no scenario run started";
            return false;
        }
        return true;
    }

private:
    ScenarioTables m_tables;
    ScenarioView m_view;
    InputSimulation m_simulation;
    ScenarioEngine m_engine;
    ScenarioPlayer& m_player;
};

} // namespace darvent
