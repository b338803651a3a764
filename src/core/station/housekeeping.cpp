/*
 * Runs its periodic work from a handler that holds this object's address, so the object must stay
 * alive while the timer can fire.
 */
#include "core/station/housekeeping.h"

#include "core/journal/journal.h"
#include "core/link/controller_link.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

Housekeeping::Housekeeping(Scheduler& scheduler, ControllerLink& link, Journal& journal)
    : m_link(link), m_journal(journal)
{
    scheduler.timer(timers::Timer_tmp).setHandler([this] { tick(); });
}

void Housekeeping::tick()
{
    m_link.housekeepingTick(m_inputs ? m_inputs() : HousekeepingInputs{});
    m_journal.housekeeping();
    // A step must not call addStep: growing the vector here would invalidate the loop's iterators.
    for (const auto& step : m_steps)
        step();
}

} // namespace darvent
