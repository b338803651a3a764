// The exchange tick (every 300 ms from the first activation): the link sends at most one changed command entry,
// then the drawing half redraws the overview from fresh status and takes it.
#pragma once

#include <functional>

#include "core/protocol/frames.h"
#include "core/timing/scheduler.h"

namespace darvent {

class ControllerLink;
class Scheduler;

class AnimationTick {
public:
    using Drawer = std::function<void()>;

    // Claims the exchange-and-redraw timer. The drawing half runs at every tick after the
    // sending half; it decides from the new-status flag what to draw and clears the flag.
    // Without one, the tick clears it.
    AnimationTick(Scheduler& scheduler, ControllerLink& link, Drawer drawer = {});
    AnimationTick(const AnimationTick&) = delete;
    AnimationTick& operator=(const AnimationTick&) = delete;

    void start() { m_timer->start(); }

private:
    void tick();

    ControllerLink& m_link;
    Drawer m_drawer;
    TimerHandle m_timer;
};

} // namespace darvent
