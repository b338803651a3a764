// The station's side of the ModBus line on any adapter driver: the adapter manager opens
// adapter 0 (controller line) and adapter 1 (ModBus line), and the poll runs on virtual time
// that a test advances by itself or in step with the wall clock.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "core/link/controller_link.h"
#include "core/station/adapter_modbus_line.h"
#include "core/modbus/modbus_link.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/link_rig.h"
#include "support/station_fakes.h"

namespace darvent {

struct ModbusStationRig {
    ManualScheduler scheduler;
    FakeSerialPorts ports;
    ScriptedDialogs dialogs;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<AdapterModbusLine> line;
    std::unique_ptr<ModbusLink> mb;
    TimerHandle receivePoll;

    explicit ModbusStationRig(AdapterLines& driver)
    {
        scheduler.createStationTimers();
        link = std::make_unique<ControllerLink>(
            scheduler, driver, ports, dialogs, [](int) {}, [] {});
        line = std::make_unique<AdapterModbusLine>(link->adapters());
        mb = std::make_unique<ModbusLink>(scheduler, *line);
        receivePoll = claimReceivePoll(scheduler, *link);
    }

    // Creation and first activation of the main window.
    void start()
    {
        link->openAtStartup();
        mb->onActivated();
    }

    std::uint8_t input() const { return mb->inputs().inputByte(); }
    bool answering() const { return mb->inputs().answering(); }

    // Runs virtual time along with the wall clock, calling serve() between steps, until
    // done() or the limit; returns done().
    template <class Serve, class Done>
    bool runRealTime(std::chrono::milliseconds limit, Serve serve, Done done)
    {
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        std::int64_t virtualMs = 0;
        while (!done()) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin);
            if (elapsed > limit)
                return done();
            serve();
            if (elapsed.count() > virtualMs) {
                scheduler.advance(elapsed.count() - virtualMs);
                virtualMs = elapsed.count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

} // namespace darvent
