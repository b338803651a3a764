#include "core/scenario/scenario_engine.h"

#include <algorithm>

#include "core/protocol/command_image.h"
#include "core/scenario/input_simulation.h"
#include "core/scenario/scenario_ports.h"
#include "core/scenario/scenario_tables.h"
#include "core/scenario/scenario_view.h"
#include "core/timing/timer_table.h"

namespace darvent {

ScenarioEngine::ScenarioEngine(Scheduler& scheduler, ScenarioTables& tables, ScenarioView& view,
                               InputSimulation& simulation, ScenarioInputs& inputs, ScenarioPlayer& player,
                               ScenarioEventJournal& journal, CommandImage& image)
    : m_timer(scheduler.claim(StationTimer::ScenarioStep, [this] { tick(); })), m_tables(tables), m_view(view),
      m_simulation(simulation), m_inputs(inputs), m_player(player), m_journal(journal), m_image(image)
{}

bool ScenarioEngine::groupEnableCopy(Source source, int g) const
{
    if (g < 1 || g > groupCount(source))
        return false;
    return m_enableCopy[idx(source)][static_cast<std::size_t>(g - 1)];
}

bool ScenarioEngine::stepArmed(Source source, int g, int s) const
{
    if (g < 1 || g > groupCount(source) || s < 1 || s > kStepsPerGroup)
        return false;
    return m_armed[idx(source)][static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(s - 1)];
}

std::string ScenarioEngine::consoleText() const
{
    // Before any settings load nothing is selected: the run works as with a console
    // selected, and the journal line names none.
    const int index = m_view.alertSourceIndex.get();
    if (index < 1 || index >= static_cast<int>(kAlertSourceItems.size()))
        return {};
    return kAlertSourceItems[static_cast<std::size_t>(index)];
}

bool ScenarioEngine::sourceSwitchedOff() const { return m_view.alertSourceIndex.get() == 0; }

// ---- operator events ----

void ScenarioEngine::startStopPressed()
{
    if (!m_view.startStopScen.get().enabled)
        return;
    if (m_running)
        stop();
    else
        start();
}

void ScenarioEngine::pausePressed()
{
    if (!m_running)
        return;
    if (m_paused)
        resume();
    else
        pause();
}

void ScenarioEngine::selectSource(int index)
{
    if (index < 0 || index >= static_cast<int>(kAlertSourceItems.size()) || !m_view.alertSourceEnabled.get())
        return;
    m_view.alertSourceIndex.set(index);
    if (index != 0) {
        m_view.alertSourceTextColor.set(colors::kLime);
        ButtonFace face = m_view.startStopScen.get();
        face.enabled = true;
        // A paused run keeps its running colour under "Остановить сценарий".
        face.color = m_running ? scenario_colors::kRunning : scenario_colors::kTeal;
        m_view.startStopScen.set(face);
    } else {
        // "откл" ends a run that is paused as the stop button does, with its journal line:
        // the journal must show that the run ended, and nothing of it (tab images, pass,
        // command image, player) may outlive it.
        if (m_running)
            stop();
        m_view.startStopScen.set(ButtonFace{scenario_texts::kStart, colors::kGrey, false, true});
        m_view.alertSourceTextColor.set(colors::kRed);
        auto& dk = m_tables.table(Source::DK);
        for (int g = 1; g <= dk.groups(); ++g)
            dk.group(g).inputLamp.set(colors::kGrey);
    }
    m_image.write(image_index::kSourceAddress, static_cast<std::uint8_t>(index));
}

void ScenarioEngine::selectPriority(int index)
{
    if (index < 0 || index >= static_cast<int>(kPriorityChoices.size()) || !m_view.priorityEnabled.get())
        return;
    m_view.priorityIndex.set(index);
    applyPriority();
}

void ScenarioEngine::applyPriority()
{
    const int index = std::clamp(m_view.priorityIndex.get(), 0, static_cast<int>(kPriorityChoices.size()) - 1);
    m_order = kPriorityChoices[static_cast<std::size_t>(index)].order;
    for (Source source : kSources)
        m_view.priorityCaptionOf(source).set(priorityCaption(m_order, source));
}

void ScenarioEngine::applyLoadedSelection(int sourceIndex, int priorityIndex)
{
    if (m_running)
        return;
    m_view.alertSourceIndex.set(std::clamp(sourceIndex, -1, static_cast<int>(kAlertSourceItems.size()) - 1));
    const int index = m_view.alertSourceIndex.get();
    // Only "откл" switches scenarios off. No entry chosen (-1, what a fresh station saves) is
    // the state of a start without a settings file, and behaves the same way: the start
    // button stays usable and the text red, as it is before any load.
    const bool switchedOff = index == 0;
    m_view.alertSourceTextColor.set(index > 0 ? colors::kLime : colors::kRed);
    m_view.startStopScen.set(
        ButtonFace{scenario_texts::kStart, switchedOff ? colors::kGrey : scenario_colors::kTeal, !switchedOff, true});
    if (priorityIndex >= 0 && priorityIndex < static_cast<int>(kPriorityChoices.size()))
        m_view.priorityIndex.set(priorityIndex);
    applyPriority();
}

// ---- run life cycle ----

void ScenarioEngine::lockTables(bool locked)
{
    auto& mb = m_tables.table(Source::MB);
    for (int g = 1; g <= mb.groups(); ++g)
        mb.group(g).relayEnabled.set(!locked);
    m_tables.panelsEnabled.set(!locked);
    m_tables.panelColor.set(locked ? scenario_colors::kPanelRunning : colors::kBlack);
}

void ScenarioEngine::setStartStop(const char* caption, bool running)
{
    ButtonFace face = m_view.startStopScen.get();
    face.caption = caption;
    face.color = running ? scenario_colors::kRunning : scenario_colors::kTeal;
    m_view.startStopScen.set(face);
}

void ScenarioEngine::setPauseFace(const char* caption, bool pausedLook)
{
    ButtonFace face = m_view.pauseScen.get();
    face.caption = caption;
    face.color = pausedLook ? scenario_colors::kTeal : scenario_colors::kRunning;
    m_view.pauseScen.set(face);
}

void ScenarioEngine::takeCopies(Source source)
{
    const auto& table = m_tables.table(source);
    for (int g = 1; g <= table.groups(); ++g) {
        const auto gi = static_cast<std::size_t>(g - 1);
        m_enableCopy[idx(source)][gi] = table.group(g).enabled.get();
        for (int s = 1; s <= kStepsPerGroup; ++s)
            m_armed[idx(source)][gi][static_cast<std::size_t>(s - 1)] = table.group(g).step(s).armed.get();
    }
}

void ScenarioEngine::start()
{
    m_running = true;
    // Before the journal's line: whoever keeps the arming (the run record) has it by the time
    // the line is there.
    m_view.runState.set(RunState::Running);
    m_journal.runStarted();
    m_view.tabImage.set(kTabImageRunning);
    m_view.alertSourceEnabled.set(false);
    m_view.controllerAddressEnabled.set(false);
    m_view.priorityEnabled.set(false);
    for (Source source : kSources) {
        auto& table = m_tables.table(source);
        for (int g = 1; g <= table.groups(); ++g)
            table.group(g).inputLamp.set(colors::kGrey);
    }
    lockTables(true);
    m_paused = false;
    m_view.pauseScen.set(ButtonFace{scenario_texts::kPause, scenario_colors::kRunning, true, true});
    setStartStop(scenario_texts::kStop, true);
    m_cursor = StepCursor{};
    for (Source source : kSources)
        takeCopies(source);
    // Pass flags and Busy_mp3 are left as they are: a stop has already cleared them.
    m_timer->start();
}

void ScenarioEngine::stop()
{
    m_timer->stop();
    ButtonFace pauseFace = m_view.pauseScen.get();
    pauseFace.visible = false;
    m_view.pauseScen.set(pauseFace);

    m_image.write(image_index::kContactGroups, 1);
    auto& kc = m_tables.table(Source::KC);
    for (int g = 1; g <= kc.groups(); ++g)
        kc.group(g).labelColor.set(colors::kWhite);
    m_view.tabImage.set(kTabImageStopped);

    m_view.alertSourceEnabled.set(true);
    m_view.controllerAddressEnabled.set(true);
    m_view.priorityEnabled.set(true);
    m_player.unlockControls();
    m_player.restoreSavedVolume();
    // Also a message still waiting for its delay or pause is given up: Busy_mp3 is 0 after
    // every stop, so it cannot hold the next run's cursor.
    m_player.stopForScenarioStop();

    m_image.write(image_index::kBroadcast, 0);
    m_image.write(image_index::kAlertGroupMask, 0);
    lockTables(false);
    m_pass = {};
    m_running = false;
    m_paused = false;
    setStartStop(scenario_texts::kStart, false);
    m_view.runState.set(RunState::Stopped);
    m_journal.runStopped();
}

void ScenarioEngine::pause()
{
    m_paused = true;
    m_timer->stop();
    setPauseFace(scenario_texts::kResume, true);
    m_view.runState.set(RunState::Paused);
    m_view.alertSourceEnabled.set(true);
    m_view.controllerAddressEnabled.set(true);
    m_player.unlockControls();
    m_player.restoreSavedVolume();
    // The interrupted step counts as done, also when its message was still waiting for
    // the delay or the pause between plays.
    m_player.stopForScenarioPause();
    lockTables(false);
    m_journal.runPaused();
}

void ScenarioEngine::resume()
{
    m_paused = false;
    m_timer->start();
    setPauseFace(scenario_texts::kPause, false);
    m_view.runState.set(RunState::Running);
    m_view.alertSourceEnabled.set(false);
    m_view.controllerAddressEnabled.set(false);
    lockTables(true);
    m_journal.runResumed();
    // A file the operator played during the pause stops; one the operator paused goes on.
    m_player.resumeForScenario();
}

// ---- the scenario tick ----

ContactWord ScenarioEngine::contacts(Source source) const
{
    switch (source) {
    case Source::DK:
        return ContactWord{m_inputs.statusByte(kStatusDk)};
    case Source::KC:
        return ContactWord{
            static_cast<std::uint16_t>(m_inputs.statusByte(kStatusKcLow) | (m_inputs.statusByte(kStatusKcHigh) << 8))};
    case Source::MB:
        return ContactWord{m_inputs.modbusInputByte()};
    }
    return {};
}

void ScenarioEngine::arbitrate()
{
    m_active = 0;
    for (Source source : m_order) {
        if (contacts(source).any()) {
            m_active = static_cast<int>(source);
            return;
        }
    }
}

void ScenarioEngine::tick()
{
    if (!m_running || m_paused)
        return;
    bool passEnd = false;
    m_simulation.substitute(m_inputs);
    // A pass in progress runs to its end: a source of higher priority waits for it.
    if (!std::any_of(m_pass.begin(), m_pass.end(), [](bool p) { return p; }))
        arbitrate();
    for (Source source : kSources)
        m_view.sourceLampOf(source).set(static_cast<int>(source) == m_active ? colors::kLime : colors::kGrey);
    if (m_active == 0)
        return;
    const auto source = static_cast<Source>(m_active);
    advanceCursor(source, passEnd);
    passStartOrIdle(source, passEnd);
    visit(source);
}

void ScenarioEngine::advanceCursor(Source source, bool& passEnd)
{
    if (m_player.busy() || m_paused)
        return;
    if (++m_cursor.step > kStepsPerGroup) {
        m_cursor.step = 1;
        ++m_cursor.group;
    }
    if (m_cursor.group <= groupCount(source))
        return;
    passEnd = true;
    m_pass[idx(source)] = false;
    m_cursor = StepCursor{};
    m_player.restoreSavedVolume();
    // Boxes changed during the pass take effect from the next pass of this source only.
    takeCopies(source);
    m_timer->stop();
    m_timer->start();
}

void ScenarioEngine::passStartOrIdle(Source source, bool passEnd)
{
    if (sourceSwitchedOff() || m_pass[idx(source)])
        return;
    const ContactWord word = contacts(source);
    auto& table = m_tables.table(source);
    if (word.any() && !passEnd) {
        m_pass[idx(source)] = true;
        m_cursor = StepCursor{};
        m_player.silenceForPass();
    } else {
        for (int g = 1; g <= table.groups(); ++g) {
            table.group(g).labelColor.set(colors::kWhite);
            for (int s = 1; s <= kStepsPerGroup; ++s)
                table.group(g).step(s).labelColor.set(colors::kWhite);
        }
        m_player.unlockControls();
        // Broadcast ends with the pass unless the operator switched it on.
        if (!m_inputs.broadcastOn())
            m_image.write(image_index::kBroadcast, 0);
        m_image.write(image_index::kBlockChoice, 1);
    }
    // The lamps keep the inputs as the pass found them, for the whole pass.
    for (int g = 1; g <= table.groups(); ++g)
        table.group(g).inputLamp.set(word.group(g) ? colors::kLime : colors::kGrey);
}

void ScenarioEngine::visit(Source source)
{
    if (!m_pass[idx(source)] || m_player.busy())
        return;
    const int g = m_cursor.group;
    const int s = m_cursor.step;
    auto& table = m_tables.table(source);
    if (!groupEnableCopy(source, g) || table.group(g).inputLamp.get() != colors::kLime)
        return;
    m_journal.sourceContact(source, g, consoleText());
    for (int other = 1; other <= table.groups(); ++other)
        table.group(other).labelColor.set(other == g ? colors::kLime : colors::kWhite);
    if (stepArmed(source, g, s))
        executeStep(source, g, s);
}

void ScenarioEngine::executeStep(Source source, int g, int s)
{
    m_journal.stepActivated(source, g, s);
    m_armed[idx(source)][static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(s - 1)] = false;
    auto& table = m_tables.table(source);
    const auto& step = table.group(g).step(s);
    m_image.write(image_index::kBroadcast, 1);
    m_image.write(image_index::kBlockChoice, 0);
    m_image.write(image_index::kAlertGroupMask, step.alertMask());
    for (int og = 1; og <= table.groups(); ++og)
        for (int os = 1; os <= kStepsPerGroup; ++os)
            table.group(og).step(os).labelColor.set(og == g && os == s ? colors::kLime : colors::kWhite);
    m_player.lockForStep();
    const int message = step.message.get();
    if (message >= 0)
        m_player.startScenarioMessage(message, std::clamp(step.repeatIndex.get(), 0, 4) + 1);
}

} // namespace darvent
