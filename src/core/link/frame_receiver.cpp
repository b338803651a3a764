#include "core/link/frame_receiver.h"

#include <algorithm>
#include <cstring>

#include "core/link/adapter_driver.h"
#include "core/link/adapter_manager.h"
#include "core/link/command_image.h"
#include "core/link/link_view.h"
#include "core/timing/scheduler.h"

namespace darvent {

FrameReceiver::FrameReceiver(Scheduler& scheduler, AdapterDriver& driver, AdapterManager& adapters,
                             CommandImage& image, LinkView& view)
    : m_driver(driver), m_adapters(adapters), m_image(image), m_view(view),
      m_silenceTimer(scheduler.timer(timers::Timer_clear_in_buffer)), m_txdTimer(scheduler.timer(timers::Timer_clear_ind_txd)),
      m_rxdTimer(scheduler.timer(timers::Timer_clear_ind_rxd)), m_kont3Timer(scheduler.timer(timers::Timer2)),
      m_kont5Timer(scheduler.timer(timers::Timer3)), m_kont6Timer(scheduler.timer(timers::Timer4)), m_readArea(kReadArea)
{
    m_buffer.reserve(kReadArea + kStatusFrameSize);
}

void FrameReceiver::poll()
{
    AdapterQueues queues;
    if (m_adapters.queryController(queues) != adapter_status::kOk || queues.receive == 0)
        return;
    const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(queues.receive, kReadArea));
    std::uint32_t got = 0;
    if (m_driver.read(m_adapters.controllerHandle(), m_readArea.data(), wanted, got) != adapter_status::kOk ||
        got == 0)
        return;
    got = std::min(got, wanted);

    if (m_awaitingAck) {
        if (m_readArea[0] == kAckFrameType) {
            m_awaitingAck = false;
            m_view.indKont5.set(colors::kLime);
            m_kont5Timer.start();
        } else {
            std::uint32_t written = 0;
            m_driver.write(m_adapters.controllerHandle(), m_lastFrame.data(), kCommandFrameSize, written);
            m_view.indTxD.set(colors::kLime);
            m_txdTimer.start();
            m_view.indKont6.set(colors::kLime);
            m_kont6Timer.start();
        }
        // The reception is dropped whole; what was kept of an earlier frame can no longer
        // join up with what follows, so it goes too.
        m_buffer.clear();
        m_start = 0;
        return;
    }
    receive(m_readArea.data(), got);
}

void FrameReceiver::receive(const std::uint8_t* data, std::size_t size)
{
    m_buffer.insert(m_buffer.end(), data, data + size);
    cutFrames();
    // What is left is at most one incomplete frame: keep the buffer small and at the front.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
}

void FrameReceiver::cutFrames()
{
    const std::size_t end = m_buffer.size();
    while (m_start < end) {
        const std::uint8_t* at = m_buffer.data() + m_start;
        const std::size_t available = end - m_start;
        if (*at != kStatusFrameType) {
            // Garbage, or the rest of a frame that failed: resynchronise on the next 0x91.
            const void* next = std::memchr(at, kStatusFrameType, available);
            m_start = next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - m_buffer.data()) : end;
            continue;
        }
        if (available < kStatusFrameSize)
            return;
        if (m_newStatus) {
            // The previous frame has not been drawn yet: this one goes unchecked, and the
            // pending redraw with it. Its 337 bytes are consumed whatever they hold.
            m_newStatus = false;
            m_start += kStatusFrameSize;
            continue;
        }
        if (statusFrameValid(at)) {
            accept(at);
            m_start += kStatusFrameSize;
        } else {
            // This 0x91 was not a frame start; a real one may begin inside its 337 bytes.
            m_start += 1;
        }
    }
}

void FrameReceiver::accept(const std::uint8_t* frame)
{
    ++m_accepted;
    m_silenceTimer.stop();
    if (!m_view.label590.get().text.empty()) {
        // The line is back after a silence: the controller may have lost everything.
        m_image.fullResend(CommandImage::kFirst, CommandImage::kLast);
        m_view.label590.set(Caption{});
    }
    m_newStatus = true;
    m_view.indRxD.set(colors::kLime);
    m_rxdTimer.start();
    // Frames are only ever cut at a 0x91 byte, so every accepted frame is a status frame.
    m_view.indKont3.set(colors::kLime);
    m_kont3Timer.start();
    std::copy(frame + 1, frame + 1 + kStatusBlockSize, m_status.begin());
}

void FrameReceiver::silenceCheck()
{
    if (m_newStatus)
        return;
    m_view.indRxD.set(colors::kRed);
    m_view.label590.set(Caption{link_texts::kSilence});
    m_status.fill(0);
    // Makes the next exchange tick draw the zeroed block: every block shows as faulty.
    m_newStatus = true;
}

void FrameReceiver::txdLampOff()
{
    m_view.indTxD.set(colors::kGrey);
    m_txdTimer.stop();
}

void FrameReceiver::rxdLampOff()
{
    m_view.indRxD.set(colors::kGrey);
    m_rxdTimer.stop();
    m_silenceTimer.start();
}

void FrameReceiver::sendCommandFrame(std::uint8_t index, std::uint8_t value)
{
    m_lastFrame = makeCommandFrame(index, value);
    std::uint32_t written = 0;
    m_driver.write(m_adapters.controllerHandle(), m_lastFrame.data(), kCommandFrameSize, written);
    m_view.indTxD.set(colors::kLime);
    m_txdTimer.start();
}

} // namespace darvent
