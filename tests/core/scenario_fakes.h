// Test stand-ins for what the scenario engine reads and drives: contact inputs, a player
// that plays in virtual time with the delay and pause timers, and a recording journal.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/journal/event_journal.h"
#include "core/journal/scenario_journal.h"
#include "core/station/scenario_adapters.h"
#include "core/scenario/scenario_ports.h"
#include "core/timing/timer_table.h"

namespace darvent {

class FakeScenarioInputs : public ScenarioInputs {
public:
    std::array<std::uint8_t, 335> status{};
    std::uint8_t modbus = 0;
    bool broadcast = false;

    std::uint8_t statusByte(std::size_t offset) const override { return status.at(offset); }
    void substituteStatusByte(std::size_t offset, std::uint8_t value) override { status.at(offset) = value; }
    std::uint8_t modbusInputByte() const override { return modbus; }
    bool broadcastOn() const override { return broadcast; }
};

enum class FakePlayerState { Stopped, Playing, Paused };

// Plays playlist entries of set lengths in virtual time; the end of a stream is a timer of
// its own. Scenario accounting follows the player's end-of-file notification; a message
// that cannot be played is reported and counts as played.
class FakeScenarioPlayer : public ScenarioPlayer {
public:
    struct Entry {
        bool exists = true;
        int lengthMs = 3000;
    };
    struct Play {
        int entry;
        std::int64_t at;
    };

    explicit FakeScenarioPlayer(ManualScheduler& scheduler)
        : m_scheduler(scheduler), m_delay(scheduler.claim(StationTimer::MessageDelay,
                                                          [this] {
                                                              m_delay->stop();
                                                              play();
                                                          })),
          m_pause(scheduler.claim(StationTimer::MessagePause,
                                  [this] {
                                      m_pause->stop();
                                      play();
                                  })),
          m_end(scheduler.add("fake stream end", 1, false, [this] { endOfFile(); }))
    {}

    std::vector<Entry> playlist{4};
    std::vector<Play> plays;
    std::vector<std::string> boxes;
    // Tells whether a scenario run is active and not paused (the end-of-file accounting).
    std::function<bool()> runActive = [] { return false; };
    int silences = 0;
    int emptyFrames = 0;
    int entry = 0;
    int repeatCounter = 0;
    int repeatTarget = 0;
    bool locked = false;
    int savedVolume = 10;
    int volume = 10;

    FakePlayerState state() const { return m_state; }
    bool busy() const override { return m_busy; }

    void startScenarioMessage(int position, int repeats) override
    {
        entry = position;
        repeatCounter = 0;
        repeatTarget = repeats;
        m_busy = true;
        m_delay->start();
    }
    void silenceForPass() override
    {
        ++silences;
        m_end->stop();
        m_state = FakePlayerState::Stopped;
    }
    void stopForScenarioStop() override
    {
        if (m_state != FakePlayerState::Stopped)
            stopOperation();
        cancelTimers();
        m_busy = false;
    }
    void stopForScenarioPause() override
    {
        if (m_state == FakePlayerState::Playing) {
            stopOperation();
            cancelTimers();
        } else if (m_busy) {
            cancelTimers();
            m_busy = false;
        }
    }
    void resumeForScenario() override
    {
        if (m_state == FakePlayerState::Playing) {
            stopOperation();
            cancelTimers();
        } else if (m_state == FakePlayerState::Paused) {
            play();
        }
    }
    // The play operation: loads the current entry unless paused, then plays.
    void play()
    {
        if (m_state != FakePlayerState::Paused) {
            if (entry < 0 || entry >= static_cast<int>(playlist.size()) ||
                !playlist[static_cast<std::size_t>(entry)].exists) {
                boxes.push_back("Файл не существует");
                m_busy = false;
                return;
            }
            m_remaining = playlist[static_cast<std::size_t>(entry)].lengthMs;
        }
        m_state = FakePlayerState::Playing;
        plays.push_back({entry, m_scheduler.now()});
        m_end->setInterval(m_remaining);
        m_end->start();
    }
    void lockForStep() override
    {
        locked = true;
        volume = std::min(savedVolume + 2, 20);
    }
    void unlockControls() override { locked = false; }
    void restoreSavedVolume() override { volume = savedVolume; }

    bool delayPending() const { return m_delay->enabled(); }
    bool pausePending() const { return m_pause->enabled(); }

private:
    void stopOperation()
    {
        m_end->stop();
        m_state = FakePlayerState::Stopped;
        m_busy = false;
        ++emptyFrames;
    }
    void cancelTimers()
    {
        m_delay->stop();
        m_pause->stop();
    }
    void endOfFile()
    {
        m_end->stop();
        m_state = FakePlayerState::Stopped;
        if (!runActive())
            return;
        if (++repeatCounter == repeatTarget)
            m_busy = false;
        else
            m_pause->start();
    }

    ManualScheduler& m_scheduler;
    TimerHandle m_delay;
    TimerHandle m_pause;
    TimerHandle m_end;
    FakePlayerState m_state = FakePlayerState::Stopped;
    bool m_busy = false;
    int m_remaining = 0;
};

// Journal messages as the journal's vocabulary hands them to the journal file and view.
class ScenarioRecordingSink final : public JournalLineSink {
public:
    std::function<void(const std::string&)> onLine;

private:
    void appendLine(std::string_view message) override
    {
        if (onLine)
            onLine(std::string(message));
    }
};

// The run's journal events through the journal's own vocabulary into a recording sink.
struct JournalRig {
    explicit JournalRig(std::function<void(const std::string&)> onLine = {}) { sink.onLine = std::move(onLine); }
    JournalRig(const JournalRig&) = delete;
    JournalRig& operator=(const JournalRig&) = delete;
    ScenarioRecordingSink sink;
    ScenarioJournal vocabulary{sink};
    ScenarioEventJournal& events = vocabulary;
};

// Journal lines with the virtual time of each.
struct RecordedJournal {
    struct Line {
        std::int64_t at;
        std::string text;
    };
    std::vector<Line> lines;
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.text);
        return out;
    }
};

} // namespace darvent
