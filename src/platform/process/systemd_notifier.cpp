#include "platform/process/systemd_notifier.h"

#include <systemd/sd-daemon.h>

namespace darvent {

SystemdNotifier::SystemdNotifier()
{
    std::uint64_t usec = 0;
    // Also checks WATCHDOG_PID: a watchdog meant for another process is not ours to feed.
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
        m_watchdogUs = static_cast<std::int64_t>(usec);
}

void SystemdNotifier::notify(const std::string& state)
{
    // A manager that has gone away is no reason to stop the station: the result is not needed.
    (void)sd_notify(0, state.c_str());
}

} // namespace darvent
