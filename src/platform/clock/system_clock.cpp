#include "platform/clock/system_clock.h"

#include <QDateTime>

#include <sys/timex.h>

namespace darvent {

LocalDateTime SystemClock::now() const
{
    const QDateTime t = QDateTime::currentDateTime();
    return LocalDateTime{t.date().year(),   t.date().month(),  t.date().day(), t.time().hour(),
                         t.time().minute(), t.time().second(), t.time().msec()};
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
