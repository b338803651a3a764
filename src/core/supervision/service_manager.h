// The service manager that may run the station (systemd's user manager): it is told when
// start-up has completed, what the station is doing, that it is still alive, and that it is
// ending. Without a manager every message goes nowhere and the station runs as it would alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace darvent {

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The watchdog period the manager enforces, in microseconds; nothing when it watches none.
    virtual std::optional<std::int64_t> watchdogPeriodUs() const = 0;
    // One state message: "READY=1", "STATUS=…", "WATCHDOG=1", "STOPPING=1".
    virtual void notify(const std::string& state) = 0;
};

} // namespace darvent
