// The system clock backend: local time in the system's zone, and the kernel clock tick in
// 100 ns units.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/clock/system_clock.h"

namespace darvent {
namespace {

TEST(SystemClock, KernelClockTickIsReported)
{
    const auto increment = SystemClock().clockIncrement100ns();
    ASSERT_TRUE(increment.has_value());
    // USER_HZ between 100 and 1000: 1 ms ... 10 ms.
    EXPECT_GE(*increment, 10000);
    EXPECT_LE(*increment, 100000);
}

TEST(SystemClock, NowIsAPlausibleLocalDate)
{
    const LocalDateTime t = SystemClock().now();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
}

TEST(SystemClock, ReadingsWithinAndAcrossSecondsGoForward)
{
    // The date of a second is worked out once; the milliseconds and the next second must
    // still come through in order.
    const SystemClock clock;
    const auto msOfDay = [](const LocalDateTime& t) { return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond; };
    LocalDateTime last = clock.now();
    int secondsTurned = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2100);
    while (std::chrono::steady_clock::now() < until) {
        const LocalDateTime t = clock.now();
        if (msOfDay(t) < msOfDay(last)) {
            ASSERT_EQ(t.hour, 0) << "time went back other than at midnight";
        } else if (t.second != last.second) {
            ++secondsTurned;
            EXPECT_EQ((msOfDay(t) / 1000) - (msOfDay(last) / 1000), 1);
        }
        last = t;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_GE(secondsTurned, 2);
}

TEST(SystemClock, LocalTimeFollowsTheZoneOfTheSystem)
{
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* zone;
        int hoursEastOfUtc;
    };
    for (const Case& c : {Case{"UTC0", 0}, Case{"<+05>-5", 5}, Case{"<-03>3", -3}}) {
        ::setenv("TZ", c.zone, 1);
        // A clock made now reads the zone at its first call.
        const SystemClock clock;
        const std::time_t utcNow = std::time(nullptr);
        const LocalDateTime local = clock.now();
        std::tm utc{};
        ::gmtime_r(&utcNow, &utc);
        const int expectedHour = ((utc.tm_hour + c.hoursEastOfUtc) % 24 + 24) % 24;
        // The minute may turn between the two readings.
        const bool sameMinute = local.minute == utc.tm_min;
        EXPECT_TRUE(!sameMinute || local.hour == expectedHour) << c.zone << " " << local.hour;
        EXPECT_TRUE(local.millisecond >= 0 && local.millisecond <= 999);
    }
    if (before)
        ::setenv("TZ", before->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace darvent
