#include "core/link/command_sender.h"

#include "core/link/adapter_driver.h"
#include "core/link/adapter_manager.h"
#include "core/link/link_view.h"
#include "core/timing/scheduler.h"

namespace darvent {

CommandSender::CommandSender(Scheduler& scheduler, AdapterDriver& driver, AdapterManager& adapters, LinkView& view)
    : m_driver(driver), m_adapters(adapters), m_view(view), m_txdTimer(scheduler.timer(StationTimer::TxdLampOff))
{}

void CommandSender::send(std::uint8_t index, std::uint8_t value)
{
    m_lastFrame = makeCommandFrame(index, value);
    write();
    m_awaitingAck = true;
}

void CommandSender::repeat() { write(); }

void CommandSender::write()
{
    // The write's outcome is not examined: an unanswered frame is repeated at the next
    // reception, and a dead line shows as silence.
    std::uint32_t written = 0;
    m_driver.write(m_adapters.controllerHandle(), m_lastFrame.data(), kCommandFrameSize, written);
    m_view.transmitLamp.set(colors::kLime);
    m_txdTimer.start();
}

void CommandSender::txdLampOff()
{
    m_view.transmitLamp.set(colors::kGrey);
    m_txdTimer.stop();
}

} // namespace darvent
