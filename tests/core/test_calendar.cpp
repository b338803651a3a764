// Calendar arithmetic of wall-clock moments: weekdays, whole days across month and year
// ends and leap days, and the way back from the millisecond count.
#include <gtest/gtest.h>

#include "core/common/calendar.h"

namespace darvent {
namespace {

TEST(Calendar, WeekdaysAndDayNumbers)
{
    EXPECT_EQ(calendar::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(calendar::daysFromCivil(2000, 3, 1) - calendar::daysFromCivil(2000, 2, 28), 2); // leap year
    EXPECT_EQ(calendar::daysFromCivil(1900, 3, 1) - calendar::daysFromCivil(1900, 2, 28), 1); // no leap day
    EXPECT_EQ(calendar::weekday(2023, 12, 11), 0);                                            // a Monday
    EXPECT_EQ(calendar::weekday(1899, 12, 30), 5);
}

TEST(Calendar, MovingByMillisecondsRoundTrips)
{
    struct Case {
        LocalDateTime from;
        std::int64_t ms;
        LocalDateTime to;
    };
    const Case cases[] = {
        {{2023, 12, 11, 12, 0, 0, 0}, -30 * calendar::kDayMs, {2023, 11, 11, 12, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59, 950}, 100, {2024, 1, 1, 0, 0, 0, 50}},
        {{2024, 3, 1, 0, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 59, 999}},
        {{1969, 12, 31, 23, 0, 0, 0}, 3'600'000, {1970, 1, 1, 0, 0, 0, 0}},
        {{1899, 12, 30, 0, 0, 0, 0}, -1, {1899, 12, 29, 23, 59, 59, 999}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar::addMilliseconds(c.from, c.ms), c.to) << c.ms;
        EXPECT_EQ(calendar::addMilliseconds(c.to, -c.ms), c.from) << c.ms;
    }
}

} // namespace
} // namespace darvent
