// The four traffic lamps of the controller exchange. Whoever sees the traffic lights a lamp;
// the lamp's own timer, once started, runs on and turns it grey at every tick. The repeat
// lamp is lit from both sides of the exchange, so the lamps and their timers belong to
// neither: the link owns them and lends the lamps.
#pragma once

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/link/link_view.h"
#include "core/timing/scheduler.h"

namespace darvent {

class TrafficLamp {
public:
    TrafficLamp(Scheduler& scheduler, StationTimer timer, Property<Rgb>& lamp)
        : m_lamp(lamp), m_timer(scheduler.claim(timer, [this] { m_lamp.set(colors::kGrey); }))
    {}
    TrafficLamp(const TrafficLamp&) = delete;
    TrafficLamp& operator=(const TrafficLamp&) = delete;

    void light()
    {
        m_lamp.set(colors::kLime);
        m_timer->start();
    }

private:
    Property<Rgb>& m_lamp;
    TimerHandle m_timer;
};

struct TrafficLamps {
    TrafficLamps(Scheduler& scheduler, LinkView& view)
        : commandSent(scheduler, StationTimer::CommandSentLampOff, view.commandSentLamp),
          statusAccepted(scheduler, StationTimer::StatusAcceptedLampOff, view.frameAcceptedLamp),
          acknowledged(scheduler, StationTimer::AcknowledgedLampOff, view.acknowledgedLamp),
          repeat(scheduler, StationTimer::RepeatLampOff, view.repeatLamp)
    {}

    TrafficLamp commandSent;    // Timer1
    TrafficLamp statusAccepted; // Timer2
    TrafficLamp acknowledged;   // Timer3
    TrafficLamp repeat;         // Timer4
};

} // namespace darvent
