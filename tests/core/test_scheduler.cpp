#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {
namespace {

TEST(StationTimers, TableHasEveryTimerWithItsIntervalAndInitialState)
{
    struct Expected {
        const char* name;
        int interval;
        bool enabled;
    };
    const std::vector<Expected> expected{
        {"Timer_priem", 10, true},
        {"Timer_animation", 300, false},
        {"Timer_clear_color_bt", 100, false},
        {"Timer_MusicVisualiz", 20, false},
        {"Timer_peredacha", 300, false},
        {"Timer_clear_ind_txd", 50, false},
        {"Timer_clear_ind_rxd", 100, false},
        {"Timer_animation_sost_bloka", 100, false},
        {"Timer_clear_in_buffer", 3000, false},
        {"Timer1", 80, false},
        {"Timer2", 80, false},
        {"Timer3", 80, false},
        {"Timer4", 80, false},
        {"Timer_scenariy", 50, false},
        {"Timer_tmp", 100, false},
        {"Timer_ResetSistemZB", 1000, false},
        {"Timer_PauseMessage", 1000, false},
        {"Timer_DelayPlay", 2000, false},
        {"Timer_txd_exo", 1000, true},
        {"Timer_rxd_MB", 200, false},
        {"Timer_txd_MB", 300, false},
        {"Timer_clear_ind_txd_mb", 200, false},
        {"Timer_clear_ind_rxd_mb", 200, false},
    };
    ManualScheduler scheduler;
    createStationTimers(scheduler);
    ASSERT_EQ(scheduler.size(), expected.size());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        Timer* t = scheduler.find(TimerId{e.name});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->interval(), e.interval);
        EXPECT_EQ(t->enabled(), e.enabled);
    }
}

TEST(ManualScheduler, FiresDueTimersInTimeOrderWithCreationOrderBreakingTies)
{
    ManualScheduler s;
    std::vector<std::string> log;
    auto& a = s.add(TimerId{"a"}, 30, true);
    auto& b = s.add(TimerId{"b"}, 20, true);
    auto& c = s.add(TimerId{"c"}, 60, true);
    a.setHandler([&] { log.push_back("a@" + std::to_string(s.now())); });
    b.setHandler([&] { log.push_back("b@" + std::to_string(s.now())); });
    c.setHandler([&] { log.push_back("c@" + std::to_string(s.now())); });
    s.advance(60);
    EXPECT_EQ(log, (std::vector<std::string>{"b@20", "a@30", "b@40", "a@60", "b@60", "c@60"}));
    EXPECT_EQ(s.now(), 60);
}

TEST(ManualScheduler, HandlersStopThemselvesRetimeAndEnableOthers)
{
    ManualScheduler s;
    int oneShot = 0;
    int other = 0;
    auto& first = s.add(TimerId{"first"}, 10, true);
    auto& second = s.add(TimerId{"second"}, 100, false);
    first.setHandler([&] {
        ++oneShot;
        first.stop();
        second.start(); // armed from now: due at 110
    });
    second.setHandler([&] {
        ++other;
        second.setInterval(50); // re-armed from now
    });
    s.advance(109);
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(other, 0);
    s.advance(1); // 110
    EXPECT_EQ(other, 1);
    s.advance(49); // 159
    EXPECT_EQ(other, 1);
    s.advance(1); // 160
    EXPECT_EQ(other, 2);
    EXPECT_FALSE(first.enabled());
}

TEST(ManualScheduler, EnablingAnEnabledTimerDoesNotRestartIt)
{
    ManualScheduler s;
    int fired = 0;
    auto& t = s.add(TimerId{"t"}, 100, true);
    t.setHandler([&] { ++fired; });
    s.advance(90);
    t.start();
    s.advance(10);
    EXPECT_EQ(fired, 1);
    t.stop();
    t.start(); // a stopped timer starts afresh
    s.advance(99);
    EXPECT_EQ(fired, 1);
    s.advance(1);
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace darvent
