// Wall-clock date and time and the system clock increment, behind an interface so that
// journal names, re-creation times and the timer-precision caption are testable.
#pragma once

#include <cstdint>
#include <optional>

namespace darvent {

struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // The system clock increment in 100 ns units, or nothing when the system cannot tell.
    virtual std::optional<std::int64_t> clockIncrement100ns() const = 0;
};

} // namespace darvent
