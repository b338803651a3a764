// Calendar arithmetic on the station's local wall-clock moments: day numbers, weekdays and
// a linear millisecond count, so moments can be compared and moved by whole days.
#pragma once

#include <cstdint>

#include "core/common/local_date_time.h"

namespace darvent::calendar {

// Days since 1 January 1970 in the proleptic Gregorian calendar (negative before it).
constexpr std::int64_t daysFromCivil(int year, int month, int day)
{
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// 0 = Monday ... 6 = Sunday.
constexpr int weekday(int year, int month, int day)
{
    const std::int64_t days = daysFromCivil(year, month, day);
    // 1 January 1970 was a Thursday (3).
    return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

// Wall-clock milliseconds since 1970-01-01 00:00:00.000 of the same calendar; a day is
// always 24 hours here, as the station counts retention days.
constexpr std::int64_t wallMilliseconds(const LocalDateTime& t)
{
    const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
    return ((days * 24 + t.hour) * 60 + t.minute) * 60'000 + t.second * 1000 + t.millisecond;
}

inline constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The moment wallMilliseconds() counted.
constexpr LocalDateTime fromWallMilliseconds(std::int64_t ms)
{
    std::int64_t days = (ms >= 0 ? ms : ms - (kDayMs - 1)) / kDayMs;
    std::int64_t rest = ms - days * kDayMs;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    LocalDateTime t{year, month, day, 0, 0, 0, 0};
    t.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    t.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

// The same moment ms later (or earlier, for a negative ms).
constexpr LocalDateTime addMilliseconds(const LocalDateTime& t, std::int64_t ms)
{
    return fromWallMilliseconds(wallMilliseconds(t) + ms);
}

} // namespace darvent::calendar
