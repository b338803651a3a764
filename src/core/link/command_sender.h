// The station's side of the command exchange on the controller line: writes three-byte
// command frames, repeats the last one on request, and tracks the acknowledgement it awaits.
#pragma once

#include <cstdint>

#include "core/protocol/frames.h"
#include "core/timing/scheduler.h"

namespace darvent {

class AdapterManager;
struct LinkView;

class CommandSender {
public:
    // Claims Timer_clear_ind_txd.
    CommandSender(Scheduler& scheduler, AdapterManager& adapters, LinkView& view);
    CommandSender(const CommandSender&) = delete;
    CommandSender& operator=(const CommandSender&) = delete;

    // Writes (index, value, CRC-8) to the controller line. Only a frame the line took whole
    // counts as sent: it lights TxD, becomes the frame to repeat and has its acknowledgement
    // awaited. Otherwise nothing changes and the result is false.
    bool send(std::uint8_t index, std::uint8_t value);
    // Writes the last frame again as it was; its acknowledgement is still awaited whether
    // or not this write goes out.
    void repeat();
    // A reception starting with 0x92 arrived.
    void acknowledged() { m_awaitingAck = false; }

    bool awaitingAck() const { return m_awaitingAck; }
    void setAwaitingAck(bool value) { m_awaitingAck = value; }

    // Timer_clear_ind_txd.
    void txdLampOff();

private:
    bool writeWhole(const CommandFrame& frame);

    AdapterManager& m_adapters;
    LinkView& m_view;
    TimerHandle m_txdTimer;
    CommandFrame m_lastFrame{};
    bool m_awaitingAck = false;
};

} // namespace darvent
