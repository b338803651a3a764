#include "platform/clock/system_clock.h"

#include <sys/timex.h>

#include <chrono>
#include <ctime>

namespace darvent {

LocalDateTime SystemClock::now() const
{
    // The station asks many times a second. The time zone is read again once a minute (a
    // changed system zone shows within a minute), not at every call: reading it means a
    // look at /etc/localtime each time.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    const std::int64_t minute = static_cast<std::int64_t>(whole) / 60;
    if (minute != m_zoneMinute) {
        ::tzset();
        m_zoneMinute = minute;
    }
    // Within one second only the milliseconds move: the date and time of the second are
    // worked out once (the zone is read at a new minute, which is a new second as well).
    if (whole != m_second) {
        ::localtime_r(&whole, &m_parts);
        m_second = whole;
    }
    return LocalDateTime{
        m_parts.tm_year + 1900,
        m_parts.tm_mon + 1,
        m_parts.tm_mday,
        m_parts.tm_hour,
        m_parts.tm_min,
        m_parts.tm_sec,
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count())};
}

std::optional<std::int64_t> SystemClock::clockIncrement100ns() const
{
    struct timex tx {};
    if (adjtimex(&tx) < 0)
        return std::nullopt;
    // tx.tick: microseconds between clock ticks.
    return static_cast<std::int64_t>(tx.tick) * 10;
}

std::int64_t SystemSteadyClock::milliseconds() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace darvent
