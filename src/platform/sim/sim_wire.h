// One direction of a simulated serial line, from a device to the station's adapter: the bytes
// a device sends travel one after another at the line's pace, the adapter holds what has
// landed until the station reads it, and line noise can add bytes between and into what is
// sent. What the bytes mean is the sending device's business; the wire never looks at them.
#pragma once

#include "platform/sim/sim_line_peer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace darvent {

// The time a burst's bytes take on the line: byte i (from 0) has landed
// ceil((i + 1) * usNumerator / usDenominator) microseconds after the burst started.
struct SimWirePacing {
    std::int64_t usNumerator = 1'000'000;
    std::int64_t usDenominator = 1;

    static constexpr SimWirePacing bytesPerSecond(std::int64_t rate) { return {1'000'000, rate > 0 ? rate : 1}; }
    // A transmitter that steps from byte to byte by a whole number of microseconds.
    static constexpr SimWirePacing usPerByte(std::int64_t us) { return {us > 0 ? us : 1, 1}; }
};

struct SimWireConfig {
    SimWirePacing pacing;
    // The adapter hands what has landed on in uneven pieces (its latency timer, USB packets)
    // rather than each byte as it lands.
    bool chunked = false;
    // What the adapter can hold unread; further bytes are lost.
    std::size_t outputCapacity = std::numeric_limits<std::size_t>::max();
};

// How one burst of bytes travels.
struct SimBurstOptions {
    // Handed on as a piece of its own, after a pause longer than the station's receive poll
    // before and after it, so that the station reads it alone.
    bool alone = false;
    // Line noise may be spliced into it while noise is on.
    bool exposed = false;
    // The sender is told once this many leading bytes have all landed in the adapter, none
    // lost to a full adapter (0: never).
    std::size_t watchedBytes = 0;
};

// The leading bytes of a burst have landed. `first` is where the burst starts in the stream
// the adapter has received (counted from the first byte ever put there, lost bytes not
// counted); `bytes` is the burst as it travelled, noise included.
struct SimWireArrival {
    std::uint64_t first = 0;
    bool spliced = false;
    const std::vector<std::uint8_t>& bytes;
};

class SimWire {
public:
    static constexpr std::int64_t kNever = SimLinePeer::kNothingDue;

    // The device at the sending end, for what it does on its own clock.
    class Sender {
    public:
        // When it next wants to send (kNever: not on its own).
        virtual std::int64_t nextSendUs() const = 0;
        // Its send time has come; it sends with SimWire::send, at atUs.
        virtual void sendDue(std::int64_t atUs) = 0;
        // The watched bytes of a burst it sent have landed (see SimBurstOptions).
        virtual void arrived(const SimWireArrival& arrival) = 0;

    protected:
        ~Sender() = default;
    };

    explicit SimWire(SimWireConfig config, std::uint32_t seed = 1);

    // The wire's clock starts at the first advance unless started earlier.
    void start(std::int64_t nowUs);
    bool started() const { return m_started; }
    std::int64_t nowUs() const { return m_nowUs; }
    // Runs the wire up to nowUs: pieces handed to the adapter, the sender's own sends and
    // noise, in time order (at one instant: a piece first, then the sender, then noise).
    // A clock that steps back is ignored.
    void advance(std::int64_t nowUs, Sender* sender = nullptr);
    // The earliest time at which advance has something of the wire's own to do.
    std::int64_t nextDueUs() const;

    // Puts bytes on the line at atUs, or once the line has sent what is already on it.
    // Nothing is sent while the transmitter is off.
    void send(std::vector<std::uint8_t> bytes, std::int64_t atUs, SimBurstOptions options = {});
    void setPacing(SimWirePacing pacing) { m_config.pacing = pacing; } // for bursts sent from now on

    // A transmitter switched off puts nothing on the line, noise included, and what it was
    // sending is cut off where it was.
    void setSilent(bool silent);
    bool silent() const { return m_silent; }
    // Noise: random bytes between bursts now and then, and spliced into some exposed bursts.
    void setGarbage(bool garbage);
    bool garbage() const { return m_garbage; }

    // The station's adapter.
    std::size_t pendingOutput() const { return m_output.size(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size);
    // The adapter was pulled out: what was on the line or in the adapter is lost.
    void discard();
    // The stream position of the next byte a read takes.
    std::uint64_t outputTaken() const { return m_outputTotal - m_output.size(); }
    std::uint64_t bytesLost() const { return m_bytesLost; }

private:
    struct Burst {
        std::vector<std::uint8_t> bytes;
        std::int64_t startUs = 0;
        SimWirePacing pacing;
        SimBurstOptions options;
        std::size_t released = 0;
        bool spliced = false;
        std::uint64_t firstAt = 0;
        bool whole = true; // none of its bytes lost so far
    };

    void queue(std::vector<std::uint8_t> bytes, std::int64_t atUs, SimBurstOptions options, bool spliced);
    void queueGarbage(std::int64_t atUs);
    std::int64_t nextReleaseUs() const;
    void release(std::int64_t atUs, Sender* sender);
    void deliver(Burst& burst, std::size_t i, Sender* sender);
    std::int64_t chunkGapUs();
    std::int64_t randomIn(std::int64_t low, std::int64_t high);
    static std::int64_t byteReadyUs(const Burst& burst, std::size_t i);

    SimWireConfig m_config;
    std::mt19937 m_random;
    bool m_silent = false;
    bool m_garbage = false;

    bool m_started = false;
    std::int64_t m_nowUs = 0;
    std::int64_t m_nextGarbageUs = 0;
    std::deque<Burst> m_bursts;    // on their way over the line, in order
    std::int64_t m_lineFreeUs = 0; // when the line has sent everything queued
    std::int64_t m_lastReleaseUs = 0;
    std::int64_t m_earliestReleaseUs = 0;
    std::deque<std::uint8_t> m_output; // in the adapter, ready to read
    std::uint64_t m_outputTotal = 0;   // bytes ever put into the adapter
    std::uint64_t m_bytesLost = 0;
};

} // namespace darvent
