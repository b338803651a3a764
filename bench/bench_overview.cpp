// Cost of the drawing half of the exchange tick: every one of the 73 device panels
// changing colour, and a status block that brought nothing new. Each panel, present mark,
// lamp and caption has a listener, as the window subscribes to them.
#include <benchmark/benchmark.h>

#include "../tests/core/state_fakes.h"
#include "core/state/image_list.h"
#include "core/state/overview.h"

namespace {

using namespace darvent;

struct Bench {
    FakeStatusSource status;
    DevicePanels panels;
    FixedAlertSource source{1};
    NoContactSimulation simulation;
    HeldModbusInput modbus;
    Property<Caption> blockFaultText{Caption{kFaultCaption, colors::kRed, false}};
    Property<int> overviewTabImage{image_list::kNone};
    Overview overview{status, panels, source, simulation, modbus, FaultSummaryView{blockFaultText, overviewTabImage}};
    ChangeCounter counter;
    StatusBlock healthy{};
    StatusBlock silent{};

    Bench()
    {
        for (int n = 1; n <= kBlockCount; ++n) {
            status.setRecord(n, BlockRecord{static_cast<std::uint8_t>(n), 0x01, 0x27, 0x0F, 0x00});
        }
        for (int k = 1; k <= kConsoleCount; ++k)
            status.block[325 + static_cast<std::size_t>(k)] = 1;
        status.block[323] = 0x55;
        healthy = status.block;
        for (int d = 1; d <= kDeviceCount; ++d) {
            panels.device(d).monitored.set(true);
            counter.watch(panels.device(d).color);
            counter.watch(panels.device(d).present);
        }
        for (auto& lamp : overview.lamps().dk)
            counter.watch(lamp);
        for (auto& lamp : overview.lamps().kc)
            counter.watch(lamp);
        for (auto& lamp : overview.lamps().mb)
            counter.watch(lamp);
        counter.watch(blockFaultText);
        counter.watch(overviewTabImage);
        status.fresh = true;
        overview.draw();
    }
};

// Healthy and silent blocks in turn: all 73 panels flip between green and red.
void BM_DrawAllPanelsChanging(benchmark::State& state)
{
    Bench b;
    bool toSilent = true;
    for (auto _ : state) {
        b.status.deliver(toSilent ? b.silent : b.healthy);
        toSilent = !toSilent;
        b.overview.draw();
    }
    state.counters["changes_per_draw"] =
        benchmark::Counter(static_cast<double>(b.counter.changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawAllPanelsChanging);

// A fresh frame with the same contents: everything is compared, nothing is notified.
void BM_DrawNothingChanged(benchmark::State& state)
{
    Bench b;
    b.counter.changes = 0;
    for (auto _ : state) {
        b.status.fresh = true;
        b.overview.draw();
    }
    if (b.counter.changes != 0)
        state.SkipWithError("an unchanged status block caused change notifications");
    state.counters["changes_per_draw"] =
        benchmark::Counter(static_cast<double>(b.counter.changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawNothingChanged);

// No new status at all: the tick only looks at the flag and the ModBus lamps.
void BM_DrawNoNewStatus(benchmark::State& state)
{
    Bench b;
    for (auto _ : state)
        b.overview.draw();
}
BENCHMARK(BM_DrawNoNewStatus);

} // namespace
