// The system clock backend: the kernel clock tick is reported in 100 ns units.
#include <gtest/gtest.h>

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

} // namespace
} // namespace darvent
