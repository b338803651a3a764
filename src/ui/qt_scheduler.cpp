#include "ui/qt_scheduler.h"

#include <algorithm>
#include <limits>

namespace darvent {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, [this] { wake(); });
}

void QtScheduler::arm(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    if (m_due.size() <= i)
        m_due.resize(i + 1, -1);
    m_due[i] = onGrid((m_armedAsOf >= 0 ? m_armedAsOf : now()) + std::max(timer.interval(), 1));
    // Handlers re-time timers many times per tick: the wake timer moves only when needed.
    if (!m_waking && (m_plannedWake < 0 || m_due[i] < m_plannedWake))
        planWake();
}

void QtScheduler::disarm(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    // A wake left planned for it finds nothing due and plans the next one.
    if (i < m_due.size())
        m_due[i] = -1;
}

void QtScheduler::wake()
{
    ++m_wakes;
    m_plannedWake = -1;
    m_waking = true;
    runRequests();
    const std::int64_t t = now();
    // Every timer due by now, earliest first, creation order breaking ties. A handler may
    // arm, stop or re-time any timer; what it arms lies in the future.
    for (;;) {
        const std::size_t next = earliestDue(m_due, t);
        if (next == m_due.size())
            break;
        Timer& timer = timerAt(next);
        // Re-armed before the handler runs, so a handler that stops or re-times its own
        // timer has the last word. A program held up for longer than the interval does not
        // fire the missed ticks in a burst: the next due time is the first one still ahead.
        std::int64_t due = m_due[next];
        const std::int64_t interval = std::max(timer.interval(), 1);
        do
            due = onGrid(due + interval);
        while (due <= t);
        m_due[next] = due;
        timer.fire();
    }
    m_waking = false;
    planWake();
}

void QtScheduler::planWake()
{
    const std::size_t first = earliestDue(m_due, std::numeric_limits<std::int64_t>::max());
    const std::int64_t earliest = first == m_due.size() ? -1 : m_due[first];
    m_plannedWake = earliest;
    const std::int64_t wait = earliest < 0 ? -1 : earliest - now();
    if (wait > 0 && wait <= kGridMs) {
        // A timer due on the next step: while some timer runs at the grid's pace (the
        // receive poll), the wake timer simply repeats, without being set up anew each time.
        if (!m_wake.isActive() || m_wake.isSingleShot()) {
            m_wake.setSingleShot(false);
            m_wake.start(static_cast<int>(kGridMs));
        }
        // The repeating timer fires within a step from now; a timer armed for later than
        // that is seen at one of its next steps, so the bound is all arm() needs to know.
        m_plannedWake = now() + kGridMs;
        m_stepping = true;
        return;
    }
    if (earliest < 0)
        m_wake.stop();
    else {
        m_wake.setSingleShot(true);
        m_wake.start(static_cast<int>(std::max<std::int64_t>(wait, 0)));
    }
    // No wake within a step now: a request that counted on one is posted instead.
    if (m_stepping.exchange(false)) {
        const std::lock_guard lock(m_requestsLock);
        if (!m_requests.empty())
            postRequests();
    }
}

void QtScheduler::runAtNextWake(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_requestsLock);
        m_requests.push_back({now(), std::move(work)});
        m_requestCount.store(m_requests.size(), std::memory_order_release);
    }
    // Checked after the request is in: the UI thread clears the flag before it looks for
    // requests, so one of the two always posts them.
    if (!m_stepping)
        postRequests();
}

void QtScheduler::postRequests()
{
    QMetaObject::invokeMethod(this, [this] { runRequests(); }, Qt::QueuedConnection);
}

void QtScheduler::runRequests()
{
    // Most wakes find no request; they look at the count without taking the lock. A request
    // counted after this look rides on the next wake, or on the post runAtNextWake makes.
    if (m_requestCount.load(std::memory_order_acquire) == 0)
        return;
    std::vector<Request> requests;
    {
        const std::lock_guard lock(m_requestsLock);
        requests.swap(m_requests);
        m_requestCount.store(0, std::memory_order_relaxed);
    }
    for (Request& request : requests) {
        m_armedAsOf = request.madeAt;
        request.work();
        m_armedAsOf = -1;
    }
}

} // namespace darvent
