// Random operator sessions in virtual time: whatever the order of contacts, missing files,
// starts, stops, pauses and console changes, the run keeps its invariants and a later run
// still turns an active input into a played message.
#include <gtest/gtest.h>

#include <random>

#include "scenario_fixture.h"

namespace darvent {
namespace {

TEST(ScenarioRobustness, RandomSessionsNeverLeaveTheRunStuck)
{
    // The standard fixes the number sequence of mt19937 for a given seed, and pick uses a plain
    // remainder instead of a library distribution, whose results may differ between libraries. The
    // seed in the trace is therefore enough to repeat a failing session.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        StationTimers timers;
        FakeScenarioInputs inputs;
        FakeScenarioPlayer player{timers.scheduler};
        JournalRig journal;
        CommandImage image;
        Scenarios sc{timers.scheduler, inputs, player, journal.events, image};
        auto& engine = sc.engine();
        player.runActive = [&] { return engine.running() && !engine.paused(); };
        for (auto& e : player.playlist) {
            e.exists = pick(3) != 0;
            // Lengths run from 200 to 3199 ms, so plays may end within a few ticks or outlast
            // several events.
            e.lengthMs = 200 + pick(3000);
        }
        sc.tables().forEachStep([&](Source, int, int, ScenarioStepControls& step) {
            step.armed.set(pick(4) == 0);
            step.message.set(pick(6) - 2); // -2 ... 3: none or an entry
            step.repeatIndex.set(pick(5));
        });
        for (Source s : kSources)
            for (int g = 1; g <= groupCount(s); ++g)
                sc.tables().table(s).group(g).enabled.set(pick(2) == 0);

        for (int event = 0; event < 300; ++event) {
            // Seven of the ten values each do one operator or input action; 7, 8 and 9 let time
            // pass, by 50 to 4000 ms in steps of 50.
            switch (pick(10)) {
            case 0:
                engine.startStopPressed();
                break;
            case 1:
                engine.pausePressed();
                break;
            case 2:
                // One time in three the choice is 0, which switches scenarios off; otherwise it is
                // 1 to 9.
                engine.selectSource(pick(3) == 0 ? 0 : 1 + pick(9));
                break;
            case 3:
                inputs.status[kStatusDk] = static_cast<std::uint8_t>(pick(2) ? rng() : 0);
                break;
            case 4:
                inputs.status[kStatusKcLow] = static_cast<std::uint8_t>(pick(2) ? rng() : 0);
                break;
            case 5:
                inputs.modbus = static_cast<std::uint8_t>(pick(2) ? rng() : 0);
                break;
            case 6:
                engine.selectPriority(pick(6));
                break;
            default:
                timers.scheduler.advance(50 * (1 + pick(80)));
                break;
            }
            int passes = 0;
            for (Source s : kSources)
                passes += engine.passInProgress(s) ? 1 : 0;
            ASSERT_LE(passes, 1);
            // The step timer must be enabled exactly while a run is on and not paused. Off during
            // a run, the cursor would stand still; on without one, steps could go on after a stop.
            ASSERT_EQ(timers.scheduler.timer(StationTimer::ScenarioStep).enabled(), engine.running() && !engine.paused());
            // Source 0 means none and has no group count, so the cursor is only checked when a
            // source is active.
            if (engine.activeSource() != 0) {
                ASSERT_GE(engine.cursor().group, 1);
                ASSERT_LE(engine.cursor().group, groupCount(static_cast<Source>(engine.activeSource())));
            }
            if (!engine.running()) {
                ASSERT_FALSE(engine.paused());
            }
        }

        // Whatever happened: stop, then one DK contact with one playable step must play.
        if (engine.running())
            engine.startStopPressed();
        // The session may have ended with source 0, where a start is refused.
        engine.selectSource(1);
        ASSERT_FALSE(player.busy());
        // Clearing every input first leaves DK contact 1 as the only active one, so the randomly
        // chosen priority cannot matter.
        inputs.status = {};
        inputs.modbus = 0;
        inputs.status[kStatusDk] = 0x01;
        auto& g1 = sc.tables().table(Source::DK).group(1);
        g1.enabled.set(true);
        g1.step(1).armed.set(true);
        player.playlist[0].exists = true;
        g1.step(1).message.set(0);
        // The random session has left its own plays in the list, so only growth beyond this count
        // proves anything.
        const std::size_t playsBefore = player.plays.size();
        engine.startStopPressed();
        timers.scheduler.advance(5000);
        ASSERT_GT(player.plays.size(), playsBefore);
        EXPECT_EQ(player.plays.back().entry, 0);
    }
}

} // namespace
} // namespace darvent
