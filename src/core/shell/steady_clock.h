// Milliseconds that only go forward, for measuring how long ago something ran: the wall
// clock may be set back or forward under a running station.
#pragma once

#include <cstdint>

namespace darvent {

class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    virtual std::int64_t milliseconds() const = 0;
};

} // namespace darvent
