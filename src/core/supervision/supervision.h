// What the station tells its service manager. READY once start-up has completed, a Russian
// status line whenever the controller link or the scenario run changes, STOPPING as it ends,
// and the watchdog's "still alive" at half the manager's period: sent from a timer of the
// main thread's own scheduler, and only while the 10 ms receive poll and the exchange tick have
// both run within the last 2 s. A handler stuck on the main thread runs no timer at all, and a
// poll that has stopped is noticed, so the manager restarts a station that no longer watches
// its line.
#pragma once

#include <cstdint>
#include <string>

#include "core/common/caption.h"
#include "core/common/property.h"
#include "core/scenario/scenario_view.h"
#include "core/shell/steady_clock.h"
#include "core/supervision/service_manager.h"
#include "core/timing/scheduler.h"

namespace darvent {

// The status line: the controller link's text, then the run's state.
std::string supervisionStatus(const std::string& controllerLinkText, RunState run);

class Supervision {
public:
    // How long the receive poll and the exchange tick may go without running.
    static constexpr std::int64_t kStallMs = 2000;

    Supervision(Scheduler& scheduler, ServiceManager& manager, const SteadyClock& clock,
                const Property<Caption>& controllerLinkText, const Property<RunState>& runState);
    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;

    // Called by the two steps the watchdog vouches for, each time they run.
    void receivePollRan() { m_lastReceivePoll = m_clock.milliseconds(); }
    void exchangeTickRan() { m_lastExchangeTick = m_clock.milliseconds(); }

    // Start-up has completed (window shown, settings loaded, the run armed where asked): READY.
    void startupCompleted();
    bool ready() const { return m_ready; }
    // The orderly end has begun: STOPPING, once.
    void stopping();

private:
    void sendStatus();
    void watchdogStep();
    bool stepsRunning() const;

    ServiceManager& m_manager;
    const SteadyClock& m_clock;
    const Property<Caption>& m_linkText;
    const Property<RunState>& m_runState;
    TimerHandle m_watchdog;
    Subscription m_linkSubscription;
    Subscription m_runSubscription;
    std::string m_lastStatus;
    std::int64_t m_lastReceivePoll = -1;
    std::int64_t m_lastExchangeTick = -1;
    bool m_ready = false;
    bool m_stopping = false;
};

} // namespace darvent
