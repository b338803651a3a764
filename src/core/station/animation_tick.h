// The exchange tick (Timer_animation): the link sends at most one changed command entry,
// then the drawing half takes the fresh status block, once per tick.
#pragma once

#include <functional>

#include "core/link/frames.h"

namespace darvent {

class ControllerLink;
class Scheduler;

class AnimationTick {
public:
    using Drawer = std::function<void(const StatusBlock&)>;

    // Attaches the handler of Timer_animation.
    AnimationTick(Scheduler& scheduler, ControllerLink& link);
    AnimationTick(const AnimationTick&) = delete;
    AnimationTick& operator=(const AnimationTick&) = delete;

    // The overview's status decoding and redraw attach here; it runs only when a fresh
    // status block arrived since the last tick.
    void setDrawer(Drawer drawer) { m_drawer = std::move(drawer); }

private:
    void tick();

    ControllerLink& m_link;
    Drawer m_drawer;
};

} // namespace darvent
