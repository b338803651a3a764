/*
 * Keeps the timers and decides who may run what on them. Timers live in m_timers in creation
 * order, and that index is the key under which a backend arms, disarms and fires them. Starting,
 * stopping or re-timing a Timer goes through its scheduler's arm() and disarm(), while a
 * TimerHandle carries the claim and frees it on release. ManualScheduler is a backend that moves a
 * virtual clock from one due time to the next.
 */
#include "core/timing/scheduler.h"

#include <algorithm>
#include <stdexcept>

namespace darvent {

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        m_owner.arm(*this);
    else
        m_owner.disarm(*this);
}

void Timer::setInterval(int ms)
{
    m_interval = ms;
    if (m_enabled)
        m_owner.arm(*this);
}

void Timer::fire()
{
    // An unclaimed timer may be enabled and come due; it then does nothing.
    if (!m_handler)
        return;
    // The handler may give its timer up, or its owner may claim it anew, while it runs:
    // it is held here meanwhile and put back only when the claim is still the same.
    Handler running = std::move(m_handler);
    m_handler = nullptr;
    const unsigned claim = m_claim;
    running();
    // If the handler called setHandler() or release(), m_claim has moved on, say from 4 to 5, and
    // the old handler is dropped instead of overwriting the newer state.
    if (m_claim == claim)
        m_handler = std::move(running);
}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept
{
    if (this != &other) {
        // The timer held so far is stopped and freed first; without the self check a self-move
        // would lose it.
        release();
        m_timer = other.m_timer;
        other.m_timer = nullptr;
    }
    return *this;
}

void TimerHandle::setHandler(Timer::Handler handler)
{
    ++m_timer->m_claim;
    m_timer->m_handler = std::move(handler);
}

void TimerHandle::release()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->m_handler = nullptr;
    m_timer->m_claimed = false;
    ++m_timer->m_claim;
    m_timer = nullptr;
}

Timer& Scheduler::create(std::string label, int intervalMs, bool enabled)
{
    m_timers.push_back(std::unique_ptr<Timer>(new Timer(*this, std::move(label), intervalMs, enabled, m_timers.size())));
    Timer& created = *m_timers.back();
    // The constructor only stores the enabled flag, so arming happens here, once the timer is in
    // m_timers and can be found by its index.
    if (enabled)
        arm(created);
    return created;
}

TimerHandle Scheduler::add(std::string label, int intervalMs, bool enabled, Timer::Handler handler)
{
    Timer& created = create(std::move(label), intervalMs, enabled);
    created.m_claimed = true;
    ++created.m_claim;
    created.m_handler = std::move(handler);
    return TimerHandle(created);
}

void Scheduler::createStationTimers()
{
    for (const auto& entry : kStationTimers) {
        auto& slot = m_station[static_cast<std::size_t>(entry.id)];
        // Slots already filled are skipped, so a second call creates no duplicates.
        if (entry.createdAtStart && !slot)
            slot = &create(entry.label, entry.intervalMs, entry.enabledAtCreation);
    }
}

TimerHandle Scheduler::claim(StationTimer id, Timer::Handler handler)
{
    const TimerEntry& entry = timerEntry(id);
    auto& slot = m_station[static_cast<std::size_t>(id)];
    if (!slot) {
        // Creating it here would give it an index out of table order, and so another turn among
        // timers due together.
        if (entry.createdAtStart)
            throw std::logic_error(std::string("timer claimed before the station timers exist: ") + entry.label);
        slot = &create(entry.label, entry.intervalMs, entry.enabledAtCreation);
    }
    if (slot->m_claimed)
        throw std::logic_error(std::string("timer claimed twice: ") + entry.label);
    slot->m_claimed = true;
    ++slot->m_claim;
    slot->m_handler = std::move(handler);
    return TimerHandle(*slot);
}

namespace {

Timer& existing(Timer* t, StationTimer id)
{
    if (!t)
        throw std::out_of_range(std::string("no station timer ") + timerEntry(id).label);
    return *t;
}

} // namespace

const Timer& Scheduler::timer(StationTimer id) const { return existing(m_station[static_cast<std::size_t>(id)], id); }

Timer& Scheduler::stationTimer(StationTimer id) { return existing(m_station[static_cast<std::size_t>(id)], id); }

void ManualScheduler::arm(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    if (m_due.size() <= i)
        m_due.resize(i + 1, -1);
    // At least 1 ms ahead: with an interval of 0 the timer would stay due at the same moment and
    // advance() would never finish.
    m_due[i] = m_now + std::max(timer.interval(), 1);
}

void ManualScheduler::disarm(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    if (i < m_due.size())
        m_due[i] = -1;
}

std::size_t earliestDue(const std::vector<std::int64_t>& due, std::int64_t by)
{
    std::size_t next = due.size();
    for (std::size_t i = 0; i < due.size(); ++i) {
        // The strict comparison keeps the lower index on a tie: for due times 30, -1, 20, 20 and a
        // limit of 25 the result is 2.
        if (due[i] >= 0 && due[i] <= by && (next == due.size() || due[i] < due[next]))
            next = i;
    }
    return next;
}

void ManualScheduler::advance(std::int64_t ms)
{
    const std::int64_t target = m_now + ms;
    for (;;) {
        // Searched afresh each round, since a handler may have armed or stopped other timers. A 10
        // ms timer armed at 0 fires at 10 and 20 during advance(25), and is next due at 30.
        const std::size_t next = earliestDue(m_due, target);
        if (next == m_due.size())
            break;
        m_now = m_due[next];
        Timer& t = timerAt(next);
        // Re-arm before the handler runs, so a handler that stops or re-times its own
        // timer has the last word.
        m_due[next] = m_now + std::max(t.interval(), 1);
        t.fire();
    }
    m_now = target;
}

} // namespace darvent
