/*
 * Turns the station's state into messages for the service manager. The constructor claims the
 * watchdog timer if the manager gives a period, then subscribes to the link text and the run
 * state; a change of either leads to sendStatus(), which drops repeats. The watchdog message
 * depends on receivePollRan() and exchangeTickRan() being called from outside. After stopping()
 * has sent its message, nothing more goes out.
 */
#include "core/supervision/supervision.h"

#include <algorithm>

#include "core/timing/timer_table.h"

namespace darvent {

std::string supervisionStatus(const std::string& controllerLinkText, RunState run)
{
    std::string line = controllerLinkText;
    // "Link up" becomes "Link up. " before the run's sentence; an empty text adds neither dot nor
    // space.
    if (!line.empty() && line.back() != '.' && line.back() != '!')
        line += '.';
    if (!line.empty())
        line += ' ';
    switch (run) {
    case RunState::Stopped:
        return line + "Сценарий не запущен.";
    case RunState::Running:
        return line + "Сценарий запущен.";
    case RunState::Paused:
        return line + "Сценарий приостановлен.";
    }
    return line;
}

Supervision::Supervision(Scheduler& scheduler, ServiceManager& manager, const SteadyClock& clock,
                         const Property<Caption>& controllerLinkText, const Property<RunState>& runState)
    : m_manager(manager), m_clock(clock), m_linkText(controllerLinkText), m_runState(runState)
{
    if (const auto period = m_manager.watchdogPeriodUs(); period && *period > 0) {
        // A period of 10,000,000 us gives 5000 ms; 15,000 us would give 7 and is raised to 10.
        m_watchdog = scheduler.claim(StationTimer::Watchdog, [this] { watchdogStep(); });
        // Half the period, in whole milliseconds, and never faster than the grid of the
        // station's own steps.
        m_watchdog->setInterval(static_cast<int>(std::max<std::int64_t>(*period / 2000, 10)));
        m_watchdog->start();
    }
    m_linkSubscription = m_linkText.subscribe([this](const Caption&) { sendStatus(); });
    m_runSubscription = m_runState.subscribe([this](RunState) { sendStatus(); });
    sendStatus();
}

void Supervision::sendStatus()
{
    if (m_stopping)
        return;
    const std::string status = supervisionStatus(m_linkText.get().text, m_runState.get());
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    m_manager.notify("STATUS=" + status);
}

bool Supervision::stepsRunning() const
{
    const std::int64_t now = m_clock.milliseconds();
    // The initial -1 means never run, so the watchdog message waits until both steps have run
    // once. An age of exactly 2000 ms still counts as recent.
    const auto recent = [now](std::int64_t last) { return last >= 0 && now - last <= kStallMs; };
    return recent(m_lastReceivePoll) && recent(m_lastExchangeTick);
}

void Supervision::watchdogStep()
{
    if (!m_stopping && stepsRunning())
        m_manager.notify("WATCHDOG=1");
}

void Supervision::startupCompleted()
{
    if (m_ready || m_stopping)
        return;
    m_ready = true;
    sendStatus();
    m_manager.notify("READY=1");
}

void Supervision::stopping()
{
    if (m_stopping)
        return;
    m_stopping = true;
    if (m_watchdog)
        m_watchdog->stop();
    m_manager.notify("STOPPING=1");
}

} // namespace darvent
