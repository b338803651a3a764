#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/station/station_assembly.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"
#include "fake_audio_backend.h"
#include "fake_journal_file_system.h"
#include "settings_fakes.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

class NoFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

// The station as the program builds it, with fakes for what lies outside.
struct AssembledStation {
    ManualScheduler scheduler;
    FakeClock clock;
    ScriptedDialogs dialogs;
    NoKeys keys;
    CountingHelp help;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    NoFiles files;
    FakeJournalFileSystem journalFiles;
    MemoryIniStorage storage;
    StationAssembly assembly{StationBackends{
        scheduler, clock, dialogs, keys, driver, ports, help, audio, files, journalFiles, RegionalFormats::russian(),
        [](std::function<void()>) { return std::make_unique<CountingRearm>(); },
        [](const std::string&) { return false; }, [](int) {}, [] {}, "/station", "1.0.0.12", ",", &storage}};
};

// What the table promises is what the assembled station runs: every timer has its period,
// runs from the start or not, has exactly one owner (the spare has none), and timers due
// together fire in table order because they were created in it.
TEST(StationTimers, TheAssembledStationRunsEveryTimerAsTheTablePromises)
{
    AssembledStation rig;
    Scheduler& s = rig.scheduler;
    std::size_t createdAtStart = 0;
    for (const TimerEntry& entry : kStationTimers) {
        SCOPED_TRACE(entry.label);
        const Timer* t = s.find(entry.id);
        if (entry.id == StationTimer::SettingsStep || entry.id == StationTimer::Watchdog) {
            // Made by the first settings job, which the first activation starts, and by a
            // service manager that asks for a watchdog (none here).
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->interval(), entry.intervalMs);
        EXPECT_EQ(t->enabled(), entry.enabledAtCreation);
        EXPECT_EQ(t->claimed(), entry.id != StationTimer::TransmitSpare);
        if (entry.createdAtStart) {
            ASSERT_LT(createdAtStart, s.size());
            EXPECT_EQ(&s.at(createdAtStart), t) << "created out of table order";
            ++createdAtStart;
        }
    }
    // The first activation starts the exchange and housekeeping ticks; no Config.ini here.
    rig.assembly.station().activate(1280);
    EXPECT_TRUE(s.timer(StationTimer::ExchangeAndRedraw).enabled());
    EXPECT_TRUE(s.timer(StationTimer::Housekeeping).enabled());
    EXPECT_TRUE(s.timer(StationTimer::ReceivePoll).enabled());
}

// Only an owner's handle changes a timer: whatever else the scheduler gives out is read-only,
// so no user can start or stop a timer it does not own.
static_assert(std::is_same_v<decltype(std::declval<Scheduler&>().timer(StationTimer::ButtonRelease)), const Timer&>);
static_assert(std::is_same_v<decltype(std::declval<Scheduler&>().find(StationTimer::ButtonRelease)), const Timer*>);
static_assert(std::is_same_v<decltype(std::declval<Scheduler&>().at(0)), const Timer&>);

TEST(TimerClaims, EachStationTimerHasOneOwnerAndASecondClaimFailsAtOnce)
{
    ManualScheduler s;
    EXPECT_THROW(s.claim(StationTimer::ReceivePoll, [] {}), std::logic_error) << "before the timers exist";
    s.createStationTimers();
    int first = 0;
    TimerHandle owner = s.claim(StationTimer::ReceivePoll, [&] { ++first; });
    EXPECT_THROW(s.claim(StationTimer::ReceivePoll, [] {}), std::logic_error);
    s.advance(10);
    EXPECT_EQ(first, 1) << "the failed claim replaced nothing";

    // A station built where its receive poll is already taken refuses to exist, instead of
    // silently taking the poll over.
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    EXPECT_THROW(Station station(fakes.environment(s, driver, ports)), std::logic_error);

    // Given up, the timer stops and may be claimed again.
    owner.release();
    EXPECT_FALSE(s.timer(StationTimer::ReceivePoll).enabled());
    int second = 0;
    TimerHandle next = s.claim(StationTimer::ReceivePoll, [&] { ++second; });
    next->start();
    s.advance(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A paced job gives its timer up from the timer's own tick, and an owner may change what its
// timer runs from inside it; neither may destroy the handler while it runs.
TEST(TimerClaims, AHandlerMayGiveUpOrChangeItsOwnTimerWhileItRuns)
{
    ManualScheduler s;
    int ticks = 0;
    TimerHandle job;
    job = s.add("job", 10, true, [&, padding = std::string(64, 'x')] {
        ++ticks;
        EXPECT_EQ(padding.size(), 64u); // the capture is still alive after the release below
        job.release();
        EXPECT_EQ(padding.size(), 64u);
    });
    s.advance(50);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(job);

    std::vector<std::string> log;
    TimerHandle changing = s.add("changing", 10, true, {});
    changing.setHandler([&] {
        log.push_back("first");
        changing.setHandler([&] { log.push_back("second"); });
    });
    s.advance(30);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(ManualScheduler, FiresDueTimersInTimeOrderWithCreationOrderBreakingTies)
{
    ManualScheduler s;
    std::vector<std::string> log;
    const TimerHandle a = s.add("a", 30, true, [&] { log.push_back("a@" + std::to_string(s.now())); });
    const TimerHandle b = s.add("b", 20, true, [&] { log.push_back("b@" + std::to_string(s.now())); });
    const TimerHandle c = s.add("c", 60, true, [&] { log.push_back("c@" + std::to_string(s.now())); });
    s.advance(60);
    EXPECT_EQ(log, (std::vector<std::string>{"b@20", "a@30", "b@40", "a@60", "b@60", "c@60"}));
    EXPECT_EQ(s.now(), 60);
}

TEST(ManualScheduler, HandlersStopThemselvesRetimeAndEnableOthers)
{
    ManualScheduler s;
    int oneShot = 0;
    int other = 0;
    TimerHandle first = s.add("first", 10, true, {});
    TimerHandle second = s.add("second", 100, false, {});
    first.setHandler([&] {
        ++oneShot;
        first->stop();
        second->start(); // armed from now: due at 110
    });
    second.setHandler([&] {
        ++other;
        second->setInterval(50); // re-armed from now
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
    EXPECT_FALSE(first->enabled());
}

TEST(ManualScheduler, EnablingAnEnabledTimerDoesNotRestartIt)
{
    ManualScheduler s;
    int fired = 0;
    TimerHandle t = s.add("t", 100, true, [&] { ++fired; });
    s.advance(90);
    t->start();
    s.advance(10);
    EXPECT_EQ(fired, 1);
    t->stop();
    t->start(); // a stopped timer starts afresh
    s.advance(99);
    EXPECT_EQ(fired, 1);
    s.advance(1);
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace darvent
