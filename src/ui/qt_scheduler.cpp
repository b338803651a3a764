#include "ui/qt_scheduler.h"

namespace darvent {

QTimer* QtScheduler::qtimerFor(Timer& timer)
{
    const std::size_t i = indexOf(timer);
    if (m_qtimers.size() <= i)
        m_qtimers.resize(i + 1, nullptr);
    if (!m_qtimers[i]) {
        auto* q = new QTimer(this);
        q->setObjectName(QString::fromStdString(timer.name()));
        // The receive poll and the level meter run at the finest steps and need the
        // precise kind; the rest may be coalesced by a few percent, which saves wake-ups.
        q->setTimerType(timer.interval() <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
        Timer* t = &timer;
        connect(q, &QTimer::timeout, this, [t] { t->fire(); });
        m_qtimers[i] = q;
    }
    return m_qtimers[i];
}

void QtScheduler::arm(Timer& timer)
{
    QTimer* q = qtimerFor(timer);
    q->setInterval(timer.interval() > 0 ? timer.interval() : 1);
    q->start();
}

void QtScheduler::disarm(Timer& timer) { qtimerFor(timer)->stop(); }

} // namespace darvent
