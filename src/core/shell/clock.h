// Wall-clock date and time and the system clock increment, behind an interface so that
// journal names, re-creation times and the timer-precision caption are testable.
#pragma once

#include <cstdint>
#include <optional>

#include "core/common/local_date_time.h"

namespace darvent {

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // The system clock increment in 100 ns units, or nothing when the system cannot tell.
    virtual std::optional<std::int64_t> clockIncrement100ns() const = 0;
};

} // namespace darvent
