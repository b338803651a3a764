#include "core/link/frame_receiver.h"

#include <algorithm>

#include "core/link/adapter_manager.h"
#include "core/protocol/command_image.h"
#include "core/link/command_sender.h"
#include "core/protocol/crc8.h"
#include "core/link/link_view.h"
#include "core/link/traffic_lamps.h"

namespace darvent {

FrameReceiver::FrameReceiver(Scheduler& scheduler, AdapterManager& adapters, CommandSender& sender, CommandImage& image,
                             LinkView& view, TrafficLamps& lamps)
    : m_adapters(adapters), m_sender(sender), m_image(image), m_view(view), m_lamps(lamps),
      m_silenceTimer(scheduler.claim(StationTimer::SilenceCheck, [this] { silenceCheck(); })),
      m_rxdTimer(scheduler.claim(StationTimer::RxdLampOff, [this] { rxdLampOff(); })), m_readArea(kReadArea)
{
    m_buffer.reserve(kReadArea + kStatusFrameSize);
}

void FrameReceiver::poll()
{
    SerialLine* line = m_adapters.controllerLine();
    if (!line)
        return;
    const LineResult<std::size_t> read = line->readWaiting(m_readArea);
    if (!read) {
        // A device that has gone takes its line with it; the reopened one starts afresh.
        m_adapters.lineFailed(AdapterRole::Controller, read.error());
        return;
    }
    if (*read == 0) {
        linePaused();
        return;
    }
    const std::size_t got = std::min(*read, m_readArea.size());

    if (m_sender.awaitingAck()) {
        const bool ack = m_readArea[0] == kAckFrameType;
        if (ack) {
            m_sender.acknowledged();
            m_lamps.acknowledged.light();
        } else {
            m_sender.repeat();
            m_lamps.repeat.light();
        }
        // The reception is dropped whole. An acknowledgement read whole on its own (the
        // three bytes of a command frame, its checksum holding) ends where the next piece
        // of the line begins, which may start a frame. Any other reception may have held
        // the start of a status frame whose rest is still coming, so the stream is framed
        // again only after a pause.
        if (ack && got == kCommandFrameSize && crc8(m_readArea.data(), 2) == m_readArea[2])
            restartAtBoundary();
        else
            dropUntilPause();
        return;
    }
    receive(m_readArea.data(), got);
}

void FrameReceiver::lineOpened()
{
    // Whatever the adapter pulled out left behind, part of a frame or a reception that
    // could not be framed, never continues on the one opened now.
    restartAtBoundary();
}

void FrameReceiver::restartAtBoundary()
{
    m_buffer.clear();
    m_start = 0;
    m_pauses.clear();
    m_anchored = true;
}

void FrameReceiver::linePaused()
{
    if (pendingBytes() == 0) {
        m_anchored = true;
        return;
    }
    // A frame is coming in with a gap: it goes on, and the gap is remembered as a boundary.
    if (m_pauses.empty() || m_pauses.back() != m_buffer.size())
        m_pauses.push_back(m_buffer.size());
}

void FrameReceiver::dropUntilPause()
{
    m_buffer.clear();
    m_start = 0;
    m_pauses.clear();
    m_anchored = false;
}

void FrameReceiver::receive(const std::uint8_t* data, std::size_t size)
{
    if (!m_anchored)
        return; // the rest of something that could not be framed
    m_buffer.insert(m_buffer.end(), data, data + size);
    cutFrames();
    // What is left is at most one incomplete frame: keep the buffer small and at the front.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    for (std::size_t& pause : m_pauses)
        pause -= m_start;
    m_start = 0;
}

void FrameReceiver::cutFrames()
{
    while (m_start < m_buffer.size()) {
        const std::uint8_t* at = m_buffer.data() + m_start;
        if (*at != kStatusFrameType) {
            lookAgainAfterPause();
            continue;
        }
        if (m_buffer.size() - m_start < kStatusFrameSize)
            return;
        if (m_newStatus) {
            // The previous frame has not been drawn yet: this one goes unchecked, and the
            // pending redraw with it. Its 337 bytes are consumed whatever they hold, and the
            // next frame is looked for right after them.
            m_newStatus = false;
        } else if (statusFrameValid(at)) {
            accept(at);
        } else {
            lookAgainAfterPause();
            continue;
        }
        m_start += kStatusFrameSize;
        std::erase_if(m_pauses, [this](std::size_t pause) { return pause <= m_start; });
    }
}

void FrameReceiver::lookAgainAfterPause()
{
    // What starts here is not a frame. The next place a frame can start is the next pause
    // the line made; without one, nothing more can be framed until the line pauses.
    const auto next = std::upper_bound(m_pauses.begin(), m_pauses.end(), m_start);
    if (next == m_pauses.end()) {
        m_start = m_buffer.size();
        m_pauses.clear();
        m_anchored = false;
        return;
    }
    m_start = *next;
    m_pauses.erase(m_pauses.begin(), next + 1);
}

void FrameReceiver::accept(const std::uint8_t* frame)
{
    ++m_accepted;
    m_silenceTimer->stop();
    if (!m_view.silenceText.get().text.empty()) {
        // The line is back after a silence: the controller may have lost everything.
        m_image.fullResend(CommandImage::kFirst, CommandImage::kLast);
        m_view.silenceText.set(Caption{});
    }
    m_newStatus = true;
    m_view.receiveLamp.set(colors::kLime);
    m_rxdTimer->start();
    // Frames are only ever cut at a 0x91 byte, so every accepted frame is a status frame.
    m_lamps.statusAccepted.light();
    std::copy(frame + 1, frame + 1 + kStatusBlockSize, m_status.begin());
}

void FrameReceiver::silenceCheck()
{
    if (m_newStatus)
        return;
    m_view.receiveLamp.set(colors::kRed);
    m_view.silenceText.set(Caption{link_texts::kSilence});
    m_status.fill(0);
    // Makes the next exchange tick draw the zeroed block: every block shows as faulty.
    m_newStatus = true;
}

void FrameReceiver::rxdLampOff()
{
    m_view.receiveLamp.set(colors::kGrey);
    m_rxdTimer->stop();
    m_silenceTimer->start();
}

} // namespace darvent
