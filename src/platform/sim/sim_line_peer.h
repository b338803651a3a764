// A device at the far end of one simulated serial line: it takes the bytes the station writes
// and holds the bytes it has put on the line until the station's adapter hands them over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace darvent {

class SimLinePeer {
public:
    static constexpr std::int64_t kNothingDue = std::numeric_limits<std::int64_t>::max();

    virtual ~SimLinePeer() = default;

    // Runs the device up to nowMs (milliseconds of whatever clock the caller uses).
    virtual void advance(std::int64_t nowMs) = 0;
    // Bytes written by the station, arriving at nowMs.
    virtual void receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) = 0;
    // Bytes that have reached the station's adapter and wait to be read.
    virtual std::size_t pendingOutput() const = 0;
    virtual std::size_t readOutput(std::uint8_t* buffer, std::size_t size) = 0;
    // The adapter was pulled out: whatever was on the line or in the adapter is lost.
    virtual void discardOutput() = 0;
    // The earliest time at which advance() has something to do, kNothingDue when idle.
    virtual std::int64_t nextDueMs() const = 0;
};

} // namespace darvent
