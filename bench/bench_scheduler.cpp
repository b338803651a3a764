// The cost of one timer firing: the handler call itself, as the 10 ms receive poll pays it
// a hundred times a second, and one 10 ms step of the manual scheduler with the station's
// timers created and only the receive poll running.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace {

using namespace darvent;

void BM_TimerFire(benchmark::State& state)
{
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    std::uint64_t count = 0;
    const TimerHandle poll = scheduler.claim(StationTimer::ReceivePoll, [&count] { ++count; });
    Timer& timer = *poll;
    for (auto _ : state) {
        timer.fire();
        benchmark::DoNotOptimize(count);
    }
    if (count != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the handler did not run once per firing");
}
BENCHMARK(BM_TimerFire);

void BM_ReceivePollStep(benchmark::State& state)
{
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    std::uint64_t count = 0;
    const TimerHandle poll = scheduler.claim(StationTimer::ReceivePoll, [&count] { ++count; });
    for (auto _ : state) {
        scheduler.advance(timerEntry(StationTimer::ReceivePoll).intervalMs);
        benchmark::DoNotOptimize(count);
    }
    if (count != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the poll did not fire once per step");
}
BENCHMARK(BM_ReceivePollStep);

} // namespace
