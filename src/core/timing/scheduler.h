// The timers that carry the whole station. Every timer has an interval, an enabled flag and
// at most one owner, whose handle alone gives it its handler and starts, stops or re-times
// it; anyone else only looks. A user that must start another's timer is handed the owner's
// start. A backend (QTimer in production, virtual time in tests) makes the due timers fire,
// always on the one thread that runs behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/timing/timer_id.h"
#include "core/timing/timer_table.h"

namespace darvent {

class Scheduler;
class TimerHandle;

class Timer {
public:
    using Handler = std::function<void()>;

    // What the timer is for, in diagnostics; never its identity.
    const std::string& label() const { return m_label; }
    int interval() const { return m_interval; }
    bool enabled() const { return m_enabled; }

    // Enabling a disabled timer arms it from now; enabling an enabled one changes nothing.
    void setEnabled(bool enabled);
    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }
    // A new interval re-arms an enabled timer from now.
    void setInterval(int ms);
    bool claimed() const { return m_claimed; }

    // Called by the backend when the timer is due.
    void fire();

private:
    friend class Scheduler;
    friend class TimerHandle;
    Timer(Scheduler& owner, std::string label, int interval, bool enabled, std::size_t index)
        : m_owner(owner), m_label(std::move(label)), m_interval(interval), m_enabled(enabled), m_index(index)
    {}

    Scheduler& m_owner;
    std::string m_label;
    int m_interval;
    bool m_enabled;
    std::size_t m_index;
    bool m_claimed = false;
    unsigned m_claim = 0; // counts claims and releases
    Handler m_handler;
};

// A timer's ownership: the handler is given once, when the timer is claimed, and nobody
// else can replace it. When the handle ends, the timer stops and is free to be claimed
// again.
class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(TimerHandle&& other) noexcept : m_timer(other.m_timer) { other.m_timer = nullptr; }
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle() { release(); }

    explicit operator bool() const { return m_timer != nullptr; }
    Timer& operator*() const { return *m_timer; }
    Timer* operator->() const { return m_timer; }
    // The owner may change what its timer runs, even from the handler itself.
    void setHandler(Timer::Handler handler);
    // Stops the timer and gives it up.
    void release();

private:
    friend class Scheduler;
    explicit TimerHandle(Timer& timer) : m_timer(&timer) {}
    Timer* m_timer = nullptr;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // A timer of one user's own, claimed at once. A timer created enabled is armed at once.
    TimerHandle add(std::string label, int intervalMs, bool enabled, Timer::Handler handler);

    // The station's timers, in table order, none claimed yet. Those marked so are created
    // only when first claimed.
    void createStationTimers();
    // The one claim of a station timer. A second claim while the first holds is a wiring
    // error and throws at once, so no handler silently replaces another.
    TimerHandle claim(StationTimer id, Timer::Handler handler);
    // A station timer to look at (diagnostics, tests), or nullptr while it does not exist.
    // Only its owner's handle can change it.
    const Timer* find(StationTimer id) const { return m_station[static_cast<std::size_t>(id)]; }
    const Timer& timer(StationTimer id) const;

    std::size_t size() const { return m_timers.size(); }
    const Timer& at(std::size_t index) const { return *m_timers.at(index); }

protected:
    // The backend (re)arms a timer from now, or disarms it.
    virtual void arm(Timer& timer) = 0;
    virtual void disarm(Timer& timer) = 0;
    static std::size_t indexOf(const Timer& timer) { return timer.m_index; }
    // The backend's way to fire what is due, by creation index or by key.
    Timer& timerAt(std::size_t index) { return *m_timers.at(index); }
    Timer& stationTimer(StationTimer id);

private:
    friend class Timer;
    // Tests that stand in for an owner they do not build reach its timer through it
    // (tests/support); the program has no such class.
    friend class TimerProbe;
    Timer& create(std::string label, int intervalMs, bool enabled);
    std::vector<std::unique_ptr<Timer>> m_timers;
    std::array<Timer*, kStationTimerCount> m_station{};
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
    void fireNow(StationTimer id) { stationTimer(id).fire(); }

protected:
    void arm(Timer& timer) override;
    void disarm(Timer& timer) override;

private:
    std::int64_t m_now = 0;
    std::vector<std::int64_t> m_due; // by timer index; -1 = not armed
};

} // namespace darvent
