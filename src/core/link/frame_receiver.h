// The controller line's frames: cuts 337-byte status frames out of the byte stream of the
// controller adapter, handles acknowledgements and repetitions of command frames, detects
// a silent line, and drives the traffic lamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/link/frames.h"

namespace darvent {

class AdapterDriver;
class AdapterManager;
class CommandImage;
class Scheduler;
class Timer;
struct LinkView;

class FrameReceiver {
public:
    // Largest single read; also bounds what the receive buffer can hold at any time.
    static constexpr std::size_t kReadArea = 65536;

    FrameReceiver(Scheduler& scheduler, AdapterDriver& driver, AdapterManager& adapters, CommandImage& image,
                  LinkView& view);
    FrameReceiver(const FrameReceiver&) = delete;
    FrameReceiver& operator=(const FrameReceiver&) = delete;

    // Timer_priem: takes what the adapter holds and decides on every complete frame.
    void poll();
    // Timer_clear_in_buffer: reports a silent line.
    void silenceCheck();
    // Timer_clear_ind_txd and Timer_clear_ind_rxd.
    void txdLampOff();
    void rxdLampOff();

    // Writes (index, value, CRC-8) to the controller adapter and lights TxD. The caller
    // sets the awaiting flag.
    void sendCommandFrame(std::uint8_t index, std::uint8_t value);
    const CommandFrame& lastCommandFrame() const { return m_lastFrame; }

    const StatusBlock& statusBlock() const { return m_status; }
    // Fresh status data not yet drawn; the overview redraw clears it.
    bool newStatus() const { return m_newStatus; }
    void setNewStatus(bool value) { m_newStatus = value; }
    void clearNewStatus() { m_newStatus = false; }
    bool awaitingAck() const { return m_awaitingAck; }
    void setAwaitingAck(bool value) { m_awaitingAck = value; }

    // Frames whose checksum held (throttled frames are not counted).
    std::uint64_t acceptedFrames() const { return m_accepted; }
    // Bytes kept for a frame not yet complete.
    std::size_t pendingBytes() const { return m_buffer.size() - m_start; }

private:
    void receive(const std::uint8_t* data, std::size_t size);
    void cutFrames();
    void accept(const std::uint8_t* frame);

    AdapterDriver& m_driver;
    AdapterManager& m_adapters;
    CommandImage& m_image;
    LinkView& m_view;
    Timer& m_silenceTimer;
    Timer& m_txdTimer;
    Timer& m_rxdTimer;
    Timer& m_kont3Timer; // Timer2
    Timer& m_kont5Timer; // Timer3
    Timer& m_kont6Timer; // Timer4

    std::vector<std::uint8_t> m_readArea;
    // Stream bytes not yet decided on: m_buffer[m_start ...].
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;

    StatusBlock m_status{};
    CommandFrame m_lastFrame{};
    bool m_newStatus = false;
    bool m_awaitingAck = false;
    std::uint64_t m_accepted = 0;
};

} // namespace darvent
