/*
 * Runs the loop that keeps handing the rearm callback to the scheduler, and ties the thread's end
 * to the destruction of its owner.
 */
#include "ui/animation_thread.h"

#include "ui/qt_scheduler.h"

namespace darvent {

std::atomic<int> AnimationThread::s_instances{0};

AnimationThread::AnimationThread(QtScheduler& scheduler, std::function<void()> rearm)
    : m_scheduler(scheduler), m_rearm(std::move(rearm))
{
    setObjectName("AnimationThread");
    ++s_instances;
}

AnimationThread::~AnimationThread()
{
    // The loop uses this object's members, so it must have ended before they go; wait() may take
    // the rest of one 50 ms sleep.
    requestInterruption();
    wait();
    --s_instances;
}

void AnimationThread::run()
{
    while (!isInterruptionRequested()) {
        msleep(50);
        // A stop requested during the sleep must not queue another callback.
        if (isInterruptionRequested())
            break;
        // The timer belongs to the UI thread and is enabled there.
        m_scheduler.runAtNextWake(m_rearm);
    }
}

QtRearmThread::QtRearmThread(QtScheduler& scheduler, std::function<void()> rearm)
    : m_scheduler(scheduler), m_rearm(std::move(rearm))
{}

QtRearmThread::~QtRearmThread() { delete m_thread; }

void QtRearmThread::start()
{
    if (m_thread)
        return;
    m_thread = new AnimationThread(m_scheduler, m_rearm);
    // One step above normal priority.
    m_thread->start(QThread::HighPriority);
}

} // namespace darvent
