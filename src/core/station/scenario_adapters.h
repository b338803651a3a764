// How the scenario engine meets the other subsystems: the player's and the journal's
// scenario operations, the contact bytes of the status block and the ModBus device, the
// message selectors that follow the playlist, and what the system state reads of the run
// (console choice, simulated contacts, the paging-console pass).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/audio/message_selector.h"
#include "core/audio/scenario_playback.h"
#include "core/journal/scenario_journal.h"
#include "core/scenario/scenarios.h"
#include "core/state/overview_inputs.h"
#include "core/state/status_source.h"
#include "core/state/zone_console.h"

namespace darvent {

class PlaybackScenarioPlayer final : public ScenarioPlayer {
public:
    explicit PlaybackScenarioPlayer(ScenarioPlayback& playback) : m_p(playback) {}
    bool busy() const override { return m_p.busy(); }
    void startScenarioMessage(int position, int repeats) override { m_p.startScenarioMessage(position, repeats); }
    void silenceForPass() override { m_p.silenceForPass(); }
    void stopForScenarioStop() override { m_p.stopForScenarioStop(); }
    void stopForScenarioPause() override { m_p.stopForScenarioPause(); }
    void resumeForScenario() override { m_p.resumeForScenario(); }
    void lockForStep() override { m_p.lockForStep(); }
    void restoreSavedVolume() override { m_p.restoreSavedVolume(); }
    void unlockControls() override { m_p.unlockControls(); }

private:
    ScenarioPlayback& m_p;
};

class JournalScenarioEvents final : public ScenarioEventJournal {
public:
    explicit JournalScenarioEvents(ScenarioJournal& journal) : m_j(journal) {}
    void runStarted() override { m_j.runStarted(); }
    void runStopped() override { m_j.runStopped(); }
    void runPaused() override { m_j.runPaused(); }
    void runResumed() override { m_j.runResumed(); }
    void sourceContact(Source source, int group, const std::string& consoleText) override
    {
        m_j.contactActivated(journalSource(source), group, consoleText);
    }
    void stepActivated(Source source, int group, int step) override
    {
        m_j.stepActivated(journalSource(source), group, step);
    }

private:
    static JournalSource journalSource(Source source)
    {
        switch (source) {
        case Source::DK: return JournalSource::Dk;
        case Source::KC: return JournalSource::Kc;
        case Source::MB: return JournalSource::Mb;
        }
        return JournalSource::Dk;
    }
    ScenarioJournal& m_j;
};

// The contact bytes: the status block of the controller's last frame and the ModBus
// device's input byte; the BROADCAST lamp of the zone console.
class StationScenarioInputs final : public ScenarioInputs {
public:
    StationScenarioInputs(StatusSource& status, ModbusInput& modbus, std::function<bool()> broadcastOn)
        : m_status(status), m_modbus(modbus), m_broadcastOn(std::move(broadcastOn))
    {
    }
    std::uint8_t statusByte(std::size_t offset) const override
    {
        const auto& block = m_status.statusBlock();
        return offset < block.size() ? block[offset] : 0;
    }
    void substituteStatusByte(std::size_t offset, std::uint8_t value) override { m_status.substitute(offset, value); }
    std::uint8_t modbusInputByte() const override { return m_modbus.inputByte(); }
    bool broadcastOn() const override { return m_broadcastOn && m_broadcastOn(); }

private:
    StatusSource& m_status;
    ModbusInput& m_modbus;
    std::function<bool()> m_broadcastOn;
};

// The 128 message selectors follow the playlist's length.
class ScenarioMessageSelectors final : public MessageSelectors {
public:
    explicit ScenarioMessageSelectors(ScenarioTables& tables) : m_tables(tables) {}
    void setMessageCount(int count) override { m_tables.setMessageCount(count); }
    void clearMessages() override { m_tables.setMessageCount(0); }

private:
    ScenarioTables& m_tables;
};

// What the overview and the zone console read of the scenario engine.
class ScenarioStateFeeds final : public AlertSourceChoice, public ContactSimulation, public DkPassFlag {
public:
    explicit ScenarioStateFeeds(const Scenarios& scenarios) : m_s(scenarios) {}
    int sourceOpovItem() const override { return m_s.view().sourceOpovIndex.get(); }
    std::optional<std::uint8_t> pagingConsole() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedDk()) : std::nullopt;
    }
    std::optional<std::uint8_t> controllerGroups1to8() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedKc() & 0xFF) : std::nullopt;
    }
    std::optional<std::uint8_t> controllerGroups9to16() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedKc() >> 8) : std::nullopt;
    }
    std::optional<std::uint8_t> modbus() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedMb()) : std::nullopt;
    }
    bool dkPassActive() const override { return m_s.engine().dkPassInProgress(); }

private:
    bool shown() const { return m_s.simulation().simulationPanelsVisible.get(); }
    const Scenarios& m_s;
};

} // namespace darvent
