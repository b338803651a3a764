#include "core/link/command_sender.h"

#include "core/link/adapter_manager.h"
#include "core/link/link_view.h"

namespace darvent {

CommandSender::CommandSender(Scheduler& scheduler, AdapterManager& adapters, LinkView& view)
    : m_adapters(adapters), m_view(view),
      m_txdTimer(scheduler.claim(StationTimer::TxdLampOff, [this] { txdLampOff(); }))
{}

bool CommandSender::send(std::uint8_t index, std::uint8_t value)
{
    const CommandFrame frame = makeCommandFrame(index, value);
    if (!writeWhole(frame))
        return false;
    m_lastFrame = frame;
    m_awaitingAck = true;
    return true;
}

void CommandSender::repeat()
{
    // A repetition that does not go out is tried again at the next reception that is no
    // acknowledgement, as one the controller did not answer would be.
    (void)writeWhole(m_lastFrame);
}

bool CommandSender::writeWhole(const CommandFrame& frame)
{
    SerialLine* line = m_adapters.controllerLine();
    if (!line)
        return false;
    // A part of a frame is no frame: the controller drops it for its checksum, so it is
    // not reported as sent either.
    const LineResult<std::size_t> written = line->write(frame);
    if (!written) {
        m_adapters.lineFailed(AdapterRole::Controller, written.error());
        return false;
    }
    if (*written != frame.size())
        return false;
    m_view.transmitLamp.set(colors::kLime);
    m_txdTimer->start();
    return true;
}

void CommandSender::txdLampOff()
{
    m_view.transmitLamp.set(colors::kGrey);
    m_txdTimer->stop();
}

} // namespace darvent
