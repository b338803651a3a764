#include "ui/animation_thread.h"

#include <QMetaObject>

namespace darvent {

std::atomic<int> AnimationThread::s_instances{0};

AnimationThread::AnimationThread(QObject* receiver, std::function<void()> rearm)
    : m_receiver(receiver), m_rearm(std::move(rearm))
{
    setObjectName("AnimationThread");
    ++s_instances;
}

AnimationThread::~AnimationThread()
{
    requestInterruption();
    wait();
    --s_instances;
}

void AnimationThread::run()
{
    while (!isInterruptionRequested()) {
        msleep(50);
        if (isInterruptionRequested())
            break;
        // Queued: the timer belongs to the UI thread and is enabled there.
        QMetaObject::invokeMethod(m_receiver, m_rearm, Qt::QueuedConnection);
    }
}

QtRearmThread::QtRearmThread(QObject* receiver, std::function<void()> rearm)
    : m_receiver(receiver), m_rearm(std::move(rearm))
{}

QtRearmThread::~QtRearmThread() { delete m_thread; }

void QtRearmThread::start()
{
    if (m_thread)
        return;
    m_thread = new AnimationThread(m_receiver, m_rearm);
    // One step above normal priority.
    m_thread->start(QThread::HighPriority);
}

} // namespace darvent
