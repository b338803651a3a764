// A test that stands in for a timer's owner it does not build (or drives a timer past its
// owner, to set a scene) reaches the timer here. The program has no such way: only an
// owner's handle changes a timer.
#pragma once

#include "core/timing/scheduler.h"

namespace darvent {

class TimerProbe {
public:
    explicit TimerProbe(Scheduler& scheduler) : m_scheduler(scheduler) {}

    Timer& timer(StationTimer id) const { return m_scheduler.stationTimer(id); }

private:
    Scheduler& m_scheduler;
};

} // namespace darvent
