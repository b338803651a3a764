#include "core/link/controller_link.h"

#include "core/timing/scheduler.h"

namespace darvent {

ControllerLink::ControllerLink(Scheduler& scheduler, AdapterLines& lines, SerialPorts& ports, Dialogs& dialogs,
                               std::function<void(int)> pause, std::function<void()> requestQuit)
    : m_adapters(scheduler, lines, ports, dialogs, m_view, std::move(pause), std::move(requestQuit)),
      m_sender(scheduler, m_adapters, m_view),
      m_receiver(scheduler, m_adapters, m_sender, m_image, m_view),
      m_exchange(scheduler, m_adapters, m_sender, m_receiver, m_image, m_view)
{
    m_adapters.setControllerOpenedHandler([this] { m_receiver.lineOpened(); });
    scheduler.timer(timers::Timer_priem).setHandler([this] { m_receiver.poll(); });
    scheduler.timer(timers::Timer_clear_in_buffer).setHandler([this] { m_receiver.silenceCheck(); });
    scheduler.timer(timers::Timer_clear_ind_txd).setHandler([this] { m_sender.txdLampOff(); });
    scheduler.timer(timers::Timer_clear_ind_rxd).setHandler([this] { m_receiver.rxdLampOff(); });
    scheduler.timer(timers::Timer_txd_exo).setHandler([this] { m_exchange.heartbeat(); });
    scheduler.timer(timers::Timer_ResetSistemZB).setHandler([this] { m_exchange.resetTick(); });
    // The traffic lamps' timers run on once started: each tick turns its lamp grey.
    scheduler.timer(timers::Timer1).setHandler([this] { m_view.indKont4.set(colors::kGrey); });
    scheduler.timer(timers::Timer2).setHandler([this] { m_view.indKont3.set(colors::kGrey); });
    scheduler.timer(timers::Timer3).setHandler([this] { m_view.indKont5.set(colors::kGrey); });
    scheduler.timer(timers::Timer4).setHandler([this] { m_view.indKont6.set(colors::kGrey); });
    // The release timer fires once per release. The zone console restores its own buttons
    // on this tick too; the station may take the handler over and call restoreButtonColour().
    Timer& release = scheduler.timer(timers::Timer_clear_color_bt);
    release.setHandler([this, &release] {
        release.stop();
        m_exchange.restoreButtonColour();
    });
}

} // namespace darvent
