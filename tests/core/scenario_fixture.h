// A scenario engine on fakes in virtual time: the station's timers, a real command image,
// the virtual-time player and a journal that records each line with its moment.
#pragma once

#include <gtest/gtest.h>

#include "core/protocol/command_image.h"
#include "core/scenario/scenarios.h"
#include "core/timing/timer_table.h"
#include "scenario_fakes.h"

namespace darvent {

struct StationTimers {
    ManualScheduler scheduler;
    StationTimers() { scheduler.createStationTimers(); }
};

class ScenarioFixture : public ::testing::Test, protected StationTimers {
protected:
    ScenarioFixture()
    {
        player.runActive = [this] { return engine().running() && !engine().paused(); };
    }

    ScenarioEngine& engine() { return scenarios.engine(); }
    ScenarioTables& tables() { return scenarios.tables(); }
    ScenarioView& view() { return scenarios.view(); }
    InputSimulation& simulation() { return scenarios.simulation(); }
    ScenarioGroupControls& group(Source s, int g) { return tables().table(s).group(g); }
    ScenarioStepControls& step(Source s, int g, int st) { return group(s, g).step(st); }

    // The group enabled, the step armed, playing message index `message` (-1 none)
    // (repeatIndex + 1) times to the alert groups of `mask`.
    void arm(Source s, int g, int st, int message = -1, int repeatIndex = 0, std::uint8_t mask = 0)
    {
        group(s, g).enabled.set(true);
        auto& c = step(s, g, st);
        c.armed.set(true);
        c.message.set(message);
        c.repeatIndex.set(repeatIndex);
        for (int o = 1; o <= 8; ++o)
            c.alertGroups[static_cast<std::size_t>(o - 1)].set((mask >> (o - 1)) & 1);
    }

    void startRun(int console = 1)
    {
        engine().selectSource(console);
        engine().startStopPressed();
        ASSERT_TRUE(engine().running());
    }

    // n scenario ticks of 50 ms.
    void ticks(int n) { scheduler.advance(50 * static_cast<std::int64_t>(n)); }
    void advanceTo(std::int64_t t) { scheduler.advance(t - scheduler.now()); }

    std::vector<std::string> journalTexts() const { return journal.texts(); }
    std::uint8_t entry(int index) const { return image.value(index); }

    FakeScenarioInputs inputs;
    FakeScenarioPlayer player{scheduler};
    RecordedJournal journal;
    JournalRig journalRig{[this](const std::string& text) { journal.lines.push_back({scheduler.now(), text}); }};
    CommandImage image;
    Scenarios scenarios{scheduler, inputs, player, journalRig.events, image};
};

} // namespace darvent
