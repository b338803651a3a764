#include "core/link/controller_link.h"

#include "core/timing/scheduler.h"

namespace darvent {

ControllerLink::ControllerLink(Scheduler& scheduler, AdapterLines& lines, SerialPorts& ports, Dialogs& dialogs,
                               std::function<void(int)> pause, std::function<void()> requestQuit,
                               AdapterRoleMemory* roles)
    : m_discovery(lines, roles),
      m_adapters(scheduler, m_discovery, ports, dialogs, m_view, std::move(pause), std::move(requestQuit)),
      m_sender(scheduler, m_adapters, m_view), m_receiver(scheduler, m_adapters, m_sender, m_image, m_view),
      m_exchange(scheduler, m_adapters, m_sender, m_receiver, m_image, m_view)
{
    m_adapters.setControllerOpenedHandler([this] { m_receiver.lineOpened(); });
    m_silence = scheduler.claim(StationTimer::SilenceCheck, [this] { m_receiver.silenceCheck(); });
    m_txdLamp = scheduler.claim(StationTimer::TxdLampOff, [this] { m_sender.txdLampOff(); });
    m_rxdLamp = scheduler.claim(StationTimer::RxdLampOff, [this] { m_receiver.rxdLampOff(); });
    m_heartbeat = scheduler.claim(StationTimer::Heartbeat, [this] { m_exchange.heartbeat(); });
    m_controlReset = scheduler.claim(StationTimer::ControlReset, [this] { m_exchange.resetTick(); });
    // The traffic lamps' timers run on once started: each tick turns its lamp grey.
    m_trafficLamps[0] =
        scheduler.claim(StationTimer::CommandSentLampOff, [this] { m_view.commandSentLamp.set(colors::kGrey); });
    m_trafficLamps[1] =
        scheduler.claim(StationTimer::StatusAcceptedLampOff, [this] { m_view.frameAcceptedLamp.set(colors::kGrey); });
    m_trafficLamps[2] =
        scheduler.claim(StationTimer::AcknowledgedLampOff, [this] { m_view.acknowledgedLamp.set(colors::kGrey); });
    m_trafficLamps[3] = scheduler.claim(StationTimer::RepeatLampOff, [this] { m_view.repeatLamp.set(colors::kGrey); });
}

} // namespace darvent
