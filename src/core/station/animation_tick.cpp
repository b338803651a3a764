#include "core/station/animation_tick.h"

#include "core/link/controller_link.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

AnimationTick::AnimationTick(Scheduler& scheduler, ControllerLink& link, Drawer drawer)
    : m_link(link), m_drawer(std::move(drawer)),
      m_timer(scheduler.claim(StationTimer::ExchangeAndRedraw, [this] { tick(); }))
{}

void AnimationTick::tick()
{
    m_link.exchangeTick();
    if (m_drawer) {
        m_drawer();
        return;
    }
    // Consuming the flag even with nothing drawing keeps the receive throttle honest: the
    // next complete frame is checked, not skipped as undrawn.
    if (m_link.newStatus())
        m_link.clearNewStatus();
}

} // namespace darvent
