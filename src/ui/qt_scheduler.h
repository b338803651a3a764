// Runs the station's named timers on the UI thread from one Qt timer. Every due time lies on
// a 10 ms grid, the step of the receive poll, so the slower timers come due on a tick the
// poll wakes the program for anyway: the program wakes about as often as its finest timer
// alone would make it, not once more for each other timer. No timer fires early; a periodic
// one keeps its cadence (each due time is the last one plus the interval) and comes at most
// one grid step late, as timers of the system's own clock do.
//
// Other threads hand work to the UI thread through runAtNextWake: it rides on the next
// grid step instead of waking the program once more for itself.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/timing/scheduler.h"

namespace darvent {

class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    static constexpr std::int64_t kGridMs = 10;

    explicit QtScheduler(QObject* parent = nullptr);

    // Milliseconds since the scheduler was made, the clock of the due times. Any thread.
    std::int64_t now() const { return m_clock.elapsed(); }

    // Any thread. Runs `work` on the UI thread at the next wake, which comes within one grid
    // step while a timer runs at the grid's pace (the receive poll always does); timers the
    // work arms count from the moment of the request, so they come due as if it had run
    // then. With no wake that close, the work is posted and runs at once.
    void runAtNextWake(std::function<void()> work);
    // Times the program has been woken to fire timers (for the tests).
    std::uint64_t wakeCount() const { return m_wakes; }

protected:
    void arm(Timer& timer) override;
    void disarm(Timer& timer) override;

private:
    static std::int64_t onGrid(std::int64_t ms) { return (ms + kGridMs - 1) / kGridMs * kGridMs; }
    struct Request {
        std::int64_t madeAt;
        std::function<void()> work;
    };

    void wake();
    void planWake();
    void runRequests();
    void postRequests();

    QElapsedTimer m_clock;
    QTimer m_wake;
    std::vector<std::int64_t> m_due; // by timer index; -1 = not armed
    std::int64_t m_plannedWake = -1; // due time the wake timer is set for; -1 = none
    bool m_waking = false;           // handlers are running: the wake is planned once after them
    std::int64_t m_armedAsOf = -1;   // while a request runs: the time its timers count from
    std::uint64_t m_wakes = 0;

    std::mutex m_requestsLock;
    std::vector<Request> m_requests;
    std::atomic<std::size_t> m_requestCount{0}; // m_requests.size(), readable without the lock
    std::atomic<bool> m_stepping{false}; // the wake timer repeats every grid step
};

} // namespace darvent
