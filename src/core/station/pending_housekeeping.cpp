/*
 * Passes default-constructed inputs to the link on each timer tick, then runs the journal's
 * housekeeping; the handler keeps this object's address, so the object must outlive it.
 */
#include "core/station/pending_housekeeping.h"

#include "core/journal/journal.h"
#include "core/link/controller_link.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

PendingHousekeeping::PendingHousekeeping(Scheduler& scheduler, ControllerLink& link, Journal& journal)
    : m_link(link), m_journal(journal)
{
    scheduler.timer(timers::Timer_tmp).setHandler([this] { tick(); });
}

void PendingHousekeeping::tick()
{
    m_link.housekeepingTick(HousekeepingInputs{});
    m_journal.housekeeping();
}

} // namespace darvent
