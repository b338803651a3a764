#include "platform/clock/system_clock.h"

#include <sys/timex.h>

#include <ctime>

namespace darvent {

LocalDateTime SystemClock::now() const
{
    // The station asks many times a second. The time zone is read again once a minute (a
    // changed system zone shows within a minute), not at every call: reading it means a
    // look at /etc/localtime each time.
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    const std::int64_t minute = static_cast<std::int64_t>(t.tv_sec) / 60;
    if (minute != m_zoneMinute) {
        ::tzset();
        m_zoneMinute = minute;
    }
    std::tm parts{};
    ::localtime_r(&t.tv_sec, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1,   parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,       parts.tm_sec,
                         static_cast<int>(t.tv_nsec / 1'000'000)};
}

std::optional<std::int64_t> SystemClock::clockIncrement100ns() const
{
    struct timex tx {};
    if (adjtimex(&tx) < 0)
        return std::nullopt;
    // tx.tick: microseconds between clock ticks.
    return static_cast<std::int64_t>(tx.tick) * 10;
}

} // namespace darvent
