// The controller line's receive side: cuts 337-byte status frames out of the byte stream of
// the controller adapter, takes acknowledgements and has unanswered command frames
// repeated, detects a silent line, and drives the receive lamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/protocol/frames.h"
#include "core/timing/scheduler.h"

namespace darvent {

class AdapterManager;
class CommandImage;
class CommandSender;
struct LinkView;
struct TrafficLamps;

// Frames are looked for only where the line shows a frame boundary: right after a frame
// whose checksum held (or that the throttle consumed), right after an awaited
// acknowledgement read whole on its own, after a pause in the line (a poll that found no
// bytes), and at the first byte after the adapter opens. The controller sends each frame as one burst with idle time
// around it, so a 0x91 inside a status block is never taken for a frame start. A pause
// inside a frame does not cut it: a frame trickled in with gaps is taken whole, and the
// pauses it held are the places to look again if it fails.
class FrameReceiver {
public:
    // Largest single read; also bounds what the receive buffer can hold at any time.
    static constexpr std::size_t kReadArea = 65536;

    // Claims Timer_clear_in_buffer and Timer_clear_ind_rxd; lights the accepted,
    // acknowledged and repeat lamps.
    FrameReceiver(Scheduler& scheduler, AdapterManager& adapters, CommandSender& sender, CommandImage& image,
                  LinkView& view, TrafficLamps& lamps);
    FrameReceiver(const FrameReceiver&) = delete;
    FrameReceiver& operator=(const FrameReceiver&) = delete;

    // Timer_priem: takes what the adapter holds and decides on every complete frame.
    void poll();
    // The controller adapter has been opened: its first byte starts the stream afresh.
    void lineOpened();
    // Timer_clear_in_buffer: reports a silent line.
    void silenceCheck();
    // An adapter has been opened or the controller line has gone down: a line that stays
    // silent from now on is reported (a running check goes on as it was).
    void startSilenceCheck() { m_silenceTimer->start(); }
    // Timer_clear_ind_rxd.
    void rxdLampOff();

    const StatusBlock& statusBlock() const { return m_status; }
    // The input simulation writes its contacts into the block itself, so every reader sees
    // them until the next accepted frame; offsets past the block are ignored.
    void substituteStatusByte(std::size_t offset, std::uint8_t value)
    {
        if (offset < m_status.size())
            m_status[offset] = value;
    }
    // Fresh status data not yet drawn; the overview redraw clears it.
    bool newStatus() const { return m_newStatus; }
    void setNewStatus(bool value) { m_newStatus = value; }
    void clearNewStatus() { m_newStatus = false; }

    // Frames whose checksum held (throttled frames are not counted).
    std::uint64_t acceptedFrames() const { return m_accepted; }
    // Bytes kept for a frame not yet complete.
    std::size_t pendingBytes() const { return m_buffer.size() - m_start; }

private:
    void receive(const std::uint8_t* data, std::size_t size);
    void linePaused();
    void dropUntilPause();
    void restartAtBoundary();
    void cutFrames();
    void lookAgainAfterPause();
    void accept(const std::uint8_t* frame);

    AdapterManager& m_adapters;
    CommandSender& m_sender;
    CommandImage& m_image;
    LinkView& m_view;
    TrafficLamps& m_lamps;
    TimerHandle m_silenceTimer;
    TimerHandle m_rxdTimer;

    std::vector<std::uint8_t> m_readArea;
    // Stream bytes not yet decided on: m_buffer[m_start ...]; when any are kept, the first
    // is a 0x91 at a frame boundary.
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;
    // Offsets in m_buffer where the line paused while a frame was coming in, ascending.
    std::vector<std::size_t> m_pauses;
    // The next byte to arrive starts at a frame boundary. False from a reception that could
    // not be framed until the next pause: bytes that arrive meanwhile are dropped. The first
    // byte after each opening counts as a boundary: nothing has been received on that adapter
    // that it could continue.
    bool m_anchored = true;

    StatusBlock m_status{};
    bool m_newStatus = false;
    std::uint64_t m_accepted = 0;
};

} // namespace darvent
