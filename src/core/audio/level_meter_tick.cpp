#include "core/audio/level_meter_tick.h"

#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

LevelMeterTick::LevelMeterTick(Scheduler& scheduler) : m_scheduler(scheduler)
{
    m_scheduler.timer(timers::Timer_MusicVisualiz).setHandler([this] { tick(); });
}

void LevelMeterTick::tick()
{
    // One run per re-arm: the background thread enables the timer again 50 ms later.
    m_scheduler.timer(timers::Timer_MusicVisualiz).stop();
}

} // namespace darvent
