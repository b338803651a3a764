// The service manager as systemd speaks to its services: sd_notify messages on the socket
// NOTIFY_SOCKET names, and the watchdog period WATCHDOG_USEC sets. Without NOTIFY_SOCKET
// every message goes nowhere.
#pragma once

#include "core/supervision/service_manager.h"

namespace darvent {

class SystemdNotifier final : public ServiceManager {
public:
    // Reads the watchdog period once; messages are sent from the thread that calls notify().
    SystemdNotifier();
    std::optional<std::int64_t> watchdogPeriodUs() const override { return m_watchdogUs; }
    void notify(const std::string& state) override;

private:
    std::optional<std::int64_t> m_watchdogUs;
};

} // namespace darvent
