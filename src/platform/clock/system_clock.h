// The station's clock on the running system: local date and time, and the kernel's clock
// tick as adjtimex reports it.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/shell/clock.h"
#include "core/shell/steady_clock.h"

namespace darvent {

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
    // The kernel clock tick in 100 ns units.
    std::optional<std::int64_t> clockIncrement100ns() const override;

private:
    mutable std::int64_t m_zoneMinute = -1; // minute of the last time zone reading
    mutable std::time_t m_second = -1;      // the second m_parts describes
    mutable std::tm m_parts{};
};

// The monotonic clock in milliseconds.
class SystemSteadyClock final : public SteadyClock {
public:
    std::int64_t milliseconds() const override;
};

} // namespace darvent
