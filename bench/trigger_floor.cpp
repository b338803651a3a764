// The protocol's own floor of trigger to wire: the station's core and the simulated
// controller on one virtual clock, so no time goes to computing, scheduling or the line
// discipline. From the first status frame that carries paging-console contact 1 to the
// command 101 = 1 on the controller line, for trials that close the contact at varied
// phases of the station's timers. Prints "floor_ms min median max trials".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "core/protocol/status_layout.h"
#include "core/station/station_probe.h"
#include "support/sim_station.h"

using namespace darvent;

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    SimStation rig;
    ManualScheduler& scheduler = rig.scheduler;
    ControllerModel& model = rig.model;
    Station& station = rig.station;
    if (!station.create())
        return 1;
    station.activate(1280);

    // The demo's paging-console scenario: console 1, contact 1, one armed step.
    const ScenarioViews scenarios = station.views().scenarios;
    scenarios.tables.setMessageCount(3);
    auto& group = scenarios.tables.table(Source::DK).group(1);
    group.enabled.set(true);
    group.step(1).armed.set(true);
    group.step(1).message.set(1);
    group.step(1).alertGroups[0].set(true);
    scenarios.operations.selectSource(1);
    scenarios.operations.startStopPressed();
    const ScenarioEngine& engine = StationProbe{station}.scenarioEngine();

    bool contactClosed = false;
    std::int64_t frameAt = -1;
    std::int64_t wireAt = -1;
    std::uint8_t broadcast = 0;
    model.setFrameArrivalObserver([&](const SimFrameArrival& arrival) {
        if (contactClosed && frameAt < 0 && (arrival.block[status_offset::kPagingConsole] & 1u) != 0)
            frameAt = scheduler.now();
    });
    model.setCommandObserver([&](const SimCommandRecord& record) {
        if (record.index != 101)
            return;
        broadcast = record.value;
        if (frameAt >= 0 && wireAt < 0 && record.value == 1)
            wireAt = scheduler.now();
    });
    scheduler.advance(5000);

    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> phase(0, 999);
    std::vector<std::int64_t> latencies;
    for (int trial = 0; trial < trials; ++trial) {
        scheduler.advance(1000 + phase(rng));
        frameAt = wireAt = -1;
        contactClosed = true;
        model.setDkContact(1, 1, true);
        for (int ms = 0; ms < 20000 && wireAt < 0; ++ms)
            scheduler.advance(1);
        if (wireAt < 0) {
            std::fprintf(stderr, "trial %d: no 101 = 1 within 20 s\n", trial);
            return 1;
        }
        latencies.push_back(wireAt - frameAt);
        contactClosed = false;
        model.setDkContact(1, 1, false);
        for (int ms = 0; ms < 30000 && (broadcast != 0 || engine.dkPassInProgress()); ms += 10)
            scheduler.advance(10);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("floor_ms %lld %lld %lld %d\n", static_cast<long long>(latencies.front()),
                static_cast<long long>(latencies[latencies.size() / 2]), static_cast<long long>(latencies.back()),
                trials);
    return 0;
}
