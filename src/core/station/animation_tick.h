// The exchange tick (Timer_animation): the link sends at most one changed command entry,
// then the drawing half redraws the overview from fresh status and takes it.
#pragma once

#include <functional>

#include "core/protocol/frames.h"

namespace darvent {

class ControllerLink;
class Scheduler;

class AnimationTick {
public:
    using Drawer = std::function<void()>;

    // Attaches the handler of Timer_animation.
    AnimationTick(Scheduler& scheduler, ControllerLink& link);
    AnimationTick(const AnimationTick&) = delete;
    AnimationTick& operator=(const AnimationTick&) = delete;

    // The drawing half runs at every tick after the sending half; it decides from the
    // new-status flag what to draw and clears the flag. Without one, the tick clears it.
    void setDrawer(Drawer drawer) { m_drawer = std::move(drawer); }

private:
    void tick();

    ControllerLink& m_link;
    Drawer m_drawer;
};

} // namespace darvent
