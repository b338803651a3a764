// The one background thread of the station: every 50 ms it asks the UI thread to enable
// the level-meter timer. It does nothing else; the request is carried out on the UI thread,
// at the scheduler's next step (so it costs the program no wake-up of its own).
#pragma once

#include <QThread>

#include <atomic>
#include <functional>

#include "core/shell/shell_services.h"

namespace darvent {

class QtScheduler;

class AnimationThread final : public QThread {
    Q_OBJECT
public:
    // rearm runs on the scheduler's thread (the UI thread).
    AnimationThread(QtScheduler& scheduler, std::function<void()> rearm);
    ~AnimationThread() override;

    // Threads of this kind alive in the process.
    static int instances() { return s_instances.load(); }

protected:
    void run() override;

private:
    QtScheduler& m_scheduler;
    std::function<void()> m_rearm;
    static std::atomic<int> s_instances;
};

// Starts the AnimationThread once; later calls do nothing. The thread ends with the program.
class QtRearmThread final : public RearmThread {
public:
    QtRearmThread(QtScheduler& scheduler, std::function<void()> rearm);
    ~QtRearmThread() override;
    void start() override;
    AnimationThread* thread() const { return m_thread; }

private:
    QtScheduler& m_scheduler;
    std::function<void()> m_rearm;
    AnimationThread* m_thread = nullptr;
};

} // namespace darvent
