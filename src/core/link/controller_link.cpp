/*
 * Assembles the controller link from its parts, each later one holding references to parts built
 * before it. Construction follows the member order in the class, so moving a member there can hand
 * out a reference to something not yet built.
 */
#include "core/link/controller_link.h"

#include "core/timing/scheduler.h"

namespace darvent {

ControllerLink::ControllerLink(Scheduler& scheduler, AdapterLines& lines, SerialPorts& ports, Dialogs& dialogs,
                               std::function<void(int)> pause, std::function<void()> requestQuit,
                               AdapterRoleMemory* roles)
    : m_trafficLamps(scheduler, m_view), m_discovery(lines, roles),
      m_adapters(scheduler, m_discovery, ports, dialogs, m_view, std::move(pause), std::move(requestQuit)),
      m_sender(scheduler, m_adapters, m_view),
      m_receiver(scheduler, m_adapters, m_sender, m_image, m_view, m_trafficLamps),
      m_exchange(scheduler, m_adapters, m_sender, m_receiver, m_image, m_view, m_trafficLamps)
{
    // The receiver is built after the adapters, which therefore reach it through callbacks.
    m_adapters.setControllerOpenedHandler([this] { m_receiver.lineOpened(); });
    m_adapters.setSilenceCheckStart([this] { m_receiver.startSilenceCheck(); });
}

} // namespace darvent
