// Named timers that carry the whole station. Every timer has a name, an interval, an
// enabled flag and one handler; a backend (QTimer in production, virtual time in tests)
// makes the due timers fire, always on the one thread that runs behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/timing/timer_id.h"

namespace darvent {

class Scheduler;

class Timer {
public:
    using Handler = std::function<void()>;

    const std::string& name() const { return m_name; }
    int interval() const { return m_interval; }
    bool enabled() const { return m_enabled; }

    // Enabling a disabled timer arms it from now; enabling an enabled one changes nothing.
    void setEnabled(bool enabled);
    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }
    // A new interval re-arms an enabled timer from now.
    void setInterval(int ms);
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Called by the backend when the timer is due.
    void fire();

private:
    friend class Scheduler;
    Timer(Scheduler& owner, std::string name, int interval, bool enabled, std::size_t index)
        : m_owner(owner), m_name(std::move(name)), m_interval(interval), m_enabled(enabled), m_index(index)
    {}

    Scheduler& m_owner;
    std::string m_name;
    int m_interval;
    bool m_enabled;
    std::size_t m_index;
    Handler m_handler;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Adds a timer; names are unique. A timer created enabled is armed at once.
    Timer& add(TimerId name, int intervalMs, bool enabled);
    // The timer of that name, or nullptr.
    Timer* find(TimerId name) const;
    // The timer of that name; the name must exist.
    Timer& timer(TimerId name) const;
    std::size_t size() const { return m_timers.size(); }
    Timer& at(std::size_t index) const { return *m_timers.at(index); }

protected:
    // The backend (re)arms a timer from now, or disarms it.
    virtual void arm(Timer& timer) = 0;
    virtual void disarm(Timer& timer) = 0;
    static std::size_t indexOf(const Timer& timer) { return timer.m_index; }

private:
    friend class Timer;
    std::vector<std::unique_ptr<Timer>> m_timers;
};

// Of due times by timer index (-1 = not armed), the index of the earliest one at or before
// `by`, the lower index breaking ties (timers fire in creation order); due.size() if none.
std::size_t earliestDue(const std::vector<std::int64_t>& due, std::int64_t by);

// Virtual time for tests: advance() fires every due timer in time order (creation order
// breaks ties) and lets handlers enable, disable and re-time timers as they go.
class ManualScheduler final : public Scheduler {
public:
    std::int64_t now() const { return m_now; }
    void advance(std::int64_t ms);
    // Fires one timer's handler directly, as if it came due now.
    void fireNow(TimerId name) { timer(name).fire(); }

protected:
    void arm(Timer& timer) override;
    void disarm(Timer& timer) override;

private:
    std::int64_t m_now = 0;
    std::vector<std::int64_t> m_due; // by timer index; -1 = not armed
};

} // namespace darvent
