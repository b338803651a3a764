// Scenario execution: start, stop, pause and resume of the run, and the 50 ms scenario tick
// that picks the active alert source by priority and walks the step cursor over its groups
// and steps, addressing alert groups through the command image and playing the steps'
// messages through the player.
#pragma once

#include <array>
#include <string>

#include "core/scenario/scenario_priority.h"
#include "core/scenario/scenario_source.h"
#include "core/timing/scheduler.h"

namespace darvent {

class CommandImage;
class InputSimulation;
class ScenarioInputs;
class ScenarioEventJournal;
class ScenarioPlayer;
class ScenarioTables;
struct ScenarioView;

struct StepCursor {
    int group = 1;
    int step = 1;
    friend bool operator==(const StepCursor&, const StepCursor&) = default;
};

class ScenarioEngine {
public:
    ScenarioEngine(Scheduler& scheduler, ScenarioTables& tables, ScenarioView& view, InputSimulation& simulation,
                   ScenarioInputs& inputs, ScenarioPlayer& player, ScenarioEventJournal& journal, CommandImage& image);
    ScenarioEngine(const ScenarioEngine&) = delete;
    ScenarioEngine& operator=(const ScenarioEngine&) = delete;

    // StartStopScen pressed: start when no run is active, else stop. Refused while disabled.
    void startStopPressed();
    // PauseScen pressed: pause a running run, resume a paused one; ignored without a run.
    void pausePressed();
    // SourceOpov changed to item index 0 ... 9.
    void selectSource(int index);
    // SetPriorityScenaryi changed; applyPriority() sets the order from the current item
    // (activation of the main window and settings load).
    void selectPriority(int index);
    void applyPriority();
    // The settings load chose the console and the priority: both selections take their
    // effect as when the operator picks them, except that entry 97 comes with the loaded
    // command image. An entry other than a console leaves the start button disabled.
    void applyLoadedSelection(int sourceIndex, int priorityIndex);
    // Timer_scenariy.
    void tick();

    bool running() const { return m_running; }
    bool paused() const { return m_paused; }
    // 0 none, else the Source code.
    int activeSource() const { return m_active; }
    bool passInProgress(Source source) const { return m_pass[idx(source)]; }
    // The BROADCAST button is ignored while a paging-console pass is in progress.
    bool dkPassInProgress() const { return m_pass[idx(Source::DK)]; }
    const StepCursor& cursor() const { return m_cursor; }
    const PriorityOrder& priorityOrder() const { return m_order; }
    bool groupEnableCopy(Source source, int g) const;
    bool stepArmed(Source source, int g, int s) const;
    // Item text of SourceOpov as the paging-console journal line names it.
    std::string consoleText() const;

private:
    static std::size_t idx(Source source) { return static_cast<std::size_t>(sourceIndex(source)); }
    void start();
    void stop();
    void pause();
    void resume();
    void takeCopies(Source source);
    ContactWord contacts(Source source) const;
    bool sourceSwitchedOff() const;
    void arbitrate();
    void advanceCursor(Source source, bool& passEnd);
    void passStartOrIdle(Source source, bool passEnd);
    void visit(Source source);
    void executeStep(Source source, int g, int s);
    void lockTables(bool locked);
    void setStartStop(const char* caption, bool running);
    void setPauseFace(const char* caption, bool pausedLook);

    TimerHandle m_timer;
    ScenarioTables& m_tables;
    ScenarioView& m_view;
    InputSimulation& m_simulation;
    ScenarioInputs& m_inputs;
    ScenarioPlayer& m_player;
    ScenarioEventJournal& m_journal;
    CommandImage& m_image;

    bool m_running = false;
    bool m_paused = false;
    int m_active = 0;
    std::array<bool, 3> m_pass{};
    StepCursor m_cursor;
    PriorityOrder m_order = kPriorityChoices[0].order;
    // Run-time copies of the In_group and Step boxes, by source, group and step.
    std::array<std::array<bool, kMaxGroups>, 3> m_enableCopy{};
    std::array<std::array<std::array<bool, kStepsPerGroup>, kMaxGroups>, 3> m_armed{};
};

} // namespace darvent
