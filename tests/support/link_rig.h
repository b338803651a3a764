// A controller link on virtual time over the scripted adapter driver, serial ports and
// dialogs, for tests of the link and of its users. Pauses and quit requests are recorded,
// never waited for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/link/controller_link.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {

// The receive poll as the station runs it, for rigs that hold the link without a station.
inline TimerHandle claimReceivePoll(Scheduler& scheduler, ControllerLink& link)
{
    return scheduler.claim(StationTimer::ReceivePoll, [&link] { link.receivePoll(); });
}

// The ModBus poll's request timer held as the poll holds it, for rigs without the poll: the
// adapters start it whenever they reopen the ModBus adapter.
inline TimerHandle standInModbusPoll(Scheduler& scheduler, ControllerLink& link)
{
    TimerHandle request = scheduler.claim(StationTimer::ModbusRequest, [] {});
    link.adapters().setModbusReopenedHandler([timer = &*request] { timer->start(); });
    return request;
}

struct LinkRig {
    ManualScheduler scheduler;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    ScriptedDialogs dialogs;
    std::vector<int> pauses;
    int quitRequests = 0;
    // How many boxes had been shown when the end of the program was requested.
    std::size_t boxesBeforeQuit = 0;
    std::unique_ptr<ControllerLink> link;
    // The link alone: its receive poll and its button's release, as the station runs them.
    TimerHandle receivePoll;
    TimerHandle buttonRelease;

    // The adapters' roles are remembered in `roles`; without it, for the link's life only.
    explicit LinkRig(AdapterRoleMemory* roles = nullptr)
    {
        scheduler.createStationTimers();
        link = std::make_unique<ControllerLink>(
            scheduler, driver, ports, dialogs, [this](int ms) { pauses.push_back(ms); },
            [this] {
                ++quitRequests;
                boxesBeforeQuit = dialogs.shown.size();
            },
            roles);
        receivePoll = claimReceivePoll(scheduler, *link);
        buttonRelease = scheduler.claim(StationTimer::ButtonRelease, [this] {
            buttonRelease->stop();
            link->restoreButtonColour();
        });
        link->setButtonReleaseStart([this] { buttonRelease->start(); });
    }

    // Opens the link with adapters of these descriptions.
    void startWith(std::vector<std::string> descriptions)
    {
        for (auto& d : descriptions)
            driver.adapters.push_back({std::move(d)});
        link->openAtStartup();
    }
    // Opens the link with these adapters, listed in this (kernel) order.
    void startWithAdapters(std::vector<FakeAdapterDriver::Adapter> adapters)
    {
        driver.adapters = std::move(adapters);
        link->openAtStartup();
    }

    // One receive poll that finds the line idle.
    void idlePoll() { scheduler.advance(10); }

    // The open controller line; 0 while it is closed.
    FakeAdapterDriver::LineId controller() const { return driver.idOf(link->adapters().controllerLine()); }
    FakeAdapterDriver::LineId modbus() const { return driver.idOf(link->adapters().modbusLine()); }
    // The identities of the adapters the open lines were opened on; empty while closed.
    std::string controllerIdentity() const { return driver.identityOf(controller()); }
    std::string modbusIdentity() const { return driver.identityOf(modbus()); }
    const std::vector<FakeAdapterDriver::Chunk>& controllerWrites() { return driver.writes[controller()]; }
};

} // namespace darvent
