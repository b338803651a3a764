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
    if (m_handler)
        m_handler();
}

Timer& Scheduler::add(TimerId name, int intervalMs, bool enabled)
{
    if (find(name))
        throw std::logic_error("timer added twice: " + name.str());
    m_timers.push_back(std::unique_ptr<Timer>(new Timer(*this, name.str(), intervalMs, enabled, m_timers.size())));
    Timer& created = *m_timers.back();
    if (enabled)
        arm(created);
    return created;
}

Timer* Scheduler::find(TimerId name) const
{
    for (const auto& t : m_timers)
        if (t->name() == name.name())
            return t.get();
    return nullptr;
}

Timer& Scheduler::timer(TimerId name) const
{
    Timer* t = find(name);
    if (!t)
        throw std::out_of_range("no timer named " + name.str());
    return *t;
}

void ManualScheduler::arm(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    if (m_due.size() <= i)
        m_due.resize(i + 1, -1);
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
        if (due[i] >= 0 && due[i] <= by && (next == due.size() || due[i] < due[next]))
            next = i;
    }
    return next;
}

void ManualScheduler::advance(std::int64_t ms)
{
    const std::int64_t target = m_now + ms;
    for (;;) {
        const std::size_t next = earliestDue(m_due, target);
        if (next == m_due.size())
            break;
        m_now = m_due[next];
        Timer& t = at(next);
        // Re-arm before the handler runs, so a handler that stops or re-times its own
        // timer has the last word.
        m_due[next] = m_now + std::max(t.interval(), 1);
        t.fire();
    }
    m_now = target;
}

} // namespace darvent
