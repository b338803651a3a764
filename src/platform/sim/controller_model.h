// The simulated system controller KC-5120 with its installation: blocks, consoles, contact
// groups and paging consoles. It sends status frames, acknowledges and applies command frames.
#pragma once

#include "core/protocol/frames.h"
#include "core/protocol/status_layout.h"
#include "platform/sim/sim_line_peer.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace darvent {

struct SimBlockState {
    bool present = false;
    std::uint8_t group = 0; // 0 ... 15
    bool batteryFault = false;
    std::uint8_t displayCode = 0;
    std::uint8_t zoneState = 0; // bit k-1 = speaker zone SPk on
    std::uint8_t lineFault = 0; // bit k-1 = fault on speaker line k
};

struct SimConsoleState {
    bool present = false;
    bool fault = false;
};

// A status frame whose first 337 bytes have all reached the station's adapter. `first` is
// where it starts in the stream of bytes the adapter has received (counted from the first
// byte ever put there, bytes lost to a full adapter not counted). A frame hit by noise is
// reported only when its first 337 bytes still pass the station's frame check, as noise
// may leave them; `noisy` tells it apart.
struct SimFrameArrival {
    std::uint64_t first = 0;
    bool noisy = false;
    std::array<std::uint8_t, kStatusBlockSize> block{}; // the status block the frame carries
};

struct SimCommandRecord {
    std::int64_t timeMs = 0;
    std::uint8_t index = 0;
    std::uint8_t value = 0;
};

class ControllerModel final : public SimLinePeer {
public:
    static constexpr int kBlockCount = 64;
    static constexpr int kConsoleCount = 9;
    static constexpr int kContactGroupCount = 16;
    static constexpr int kDkContactCount = 8;

    // The frame and status block layouts are the station's own (core/protocol/frames.h,
    // core/protocol/status_layout.h); an acknowledgement has the shape of a command frame
    // with 0x92 in place of the index.
    static constexpr std::size_t kStatusBlockSize = darvent::kStatusBlockSize;
    static constexpr std::size_t kStatusFrameSize = darvent::kStatusFrameSize;
    static constexpr std::size_t kCommandFrameSize = darvent::kCommandFrameSize;
    static constexpr std::size_t kAckSize = darvent::kCommandFrameSize;
    static constexpr std::uint8_t kStatusFrameType = darvent::kStatusFrameType;
    static constexpr std::uint8_t kAckType = darvent::kAckFrameType;

    // Command image entries the controller acts on.
    static constexpr std::uint8_t kMaxEntry = 101;
    static constexpr std::uint8_t kEntryControlReset = 90;
    static constexpr std::uint8_t kEntryAll = 95;
    static constexpr std::uint8_t kEntryHeartbeat = 96;
    static constexpr std::uint8_t kEntryConsoleSelect = 97;
    static constexpr std::uint8_t kEntryAlertMask = 98;
    static constexpr std::uint8_t kEntryBroadcast = 101;

    static constexpr std::int64_t kFramePeriodMs = 500;
    // 57 600 baud, 10 bits per byte on the wire.
    static constexpr std::int64_t kLineBytesPerSecond = 5760;
    // What the adapter can hold unread; further bytes are lost.
    static constexpr std::size_t kOutputCapacity = 65536;
    static constexpr std::size_t kRecentCommandCount = 32;

    // Starts with the demo installation: blocks 1 ... 8 present in groups 1 ... 4 (two blocks
    // each), consoles 1 and 2 present.
    explicit ControllerModel(std::uint32_t seed = 1);

    // Makes every block and console absent and every contact open.
    void clearInstallation();

    // Installation. Block numbers 1 ... 64, consoles and paging consoles 1 ... 9, contact
    // groups 1 ... 16, paging-console contacts 1 ... 8; out-of-range numbers are ignored.
    const SimBlockState& block(int n) const;
    void setBlockPresent(int n, bool present);
    void setBlockGroup(int n, std::uint8_t group);
    void setBatteryFault(int n, bool fault);
    void setDisplayCode(int n, std::uint8_t code);
    void setZoneState(int n, std::uint8_t zones);
    void setLineFault(int n, std::uint8_t mask);

    const SimConsoleState& console(int k) const;
    void setConsolePresent(int k, bool present);
    void setConsoleFault(int k, bool fault);

    bool contactGroup(int g) const;
    void setContactGroup(int g, bool active);
    std::uint16_t contactGroups() const { return m_contactGroups; }

    bool dkContact(int dk, int contact) const;
    void setDkContact(int dk, int contact, bool active);
    std::uint8_t dkContacts(int dk) const;
    // The paging console whose contacts the status frame carries (entry 97); 0 = none.
    int selectedConsole() const { return m_entries[kEntryConsoleSelect]; }
    void selectConsole(int dk);

    // Line behaviour. A silent controller still takes and applies commands but puts nothing
    // on the line; garbage mixes random bytes between and into the frames.
    void setSilent(bool silent);
    bool silent() const { return m_silent; }
    void setGarbage(bool garbage);
    bool garbage() const { return m_garbage; }
    // The controller's own clock: the time from one status frame to the next, in
    // microseconds (kFramePeriodMs unless set; a real controller's clock runs a little off
    // the station's). Takes effect from the next frame.
    void setFramePeriodUs(std::int64_t us) { m_framePeriodUs = us > 0 ? us : kFramePeriodMs * 1000; }
    std::int64_t framePeriodUs() const { return m_framePeriodUs; }

    // What the station has told the controller.
    std::uint8_t entry(int index) const;
    std::uint32_t validCommandCount() const { return m_validCommands; }
    std::uint32_t rejectedByteCount() const { return m_rejectedBytes; }
    std::uint32_t heartbeatCount() const { return m_heartbeats; }
    std::uint8_t lastHeartbeatValue() const { return m_entries[kEntryHeartbeat]; }
    std::int64_t lastHeartbeatMs() const { return m_lastHeartbeatMs; } // -1 before the first
    std::uint32_t controlResetCount() const { return m_controlResets; }
    std::uint32_t statusFramesSent() const { return m_framesSent; }
    std::uint64_t bytesLost() const { return m_bytesLost; }
    const std::deque<SimCommandRecord>& recentCommands() const { return m_recent; }
    // Called for every valid command frame, after it has been applied.
    void setCommandObserver(std::function<void(const SimCommandRecord&)> observer);
    // Called for every status frame as its last byte reaches the adapter.
    void setFrameArrivalObserver(std::function<void(const SimFrameArrival&)> observer);
    // Bytes that have left the adapter, read by the station or lost when it was pulled out:
    // the stream position of the next byte a read takes.
    std::uint64_t outputTaken() const { return m_outputTotal - m_output.size(); }

    std::array<std::uint8_t, kStatusBlockSize> statusBlock() const;
    std::array<std::uint8_t, kStatusFrameSize> statusFrame() const;

    // SimLinePeer
    void advance(std::int64_t nowMs) override;
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) override;
    std::size_t pendingOutput() const override { return m_output.size(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size) override;
    void discardOutput() override;
    std::int64_t nextDueMs() const override;

private:
    enum class BurstKind { StatusFrame, Ack, Garbage };
    struct Burst {
        BurstKind kind;
        std::vector<std::uint8_t> bytes;
        std::int64_t startUs;
        std::size_t released = 0;
        // Status frames: noise was spliced in; the first 337 bytes pass the frame check;
        // where the first byte went in the adapter's stream; none of them was lost.
        bool noisy = false;
        bool framed = false;
        std::uint64_t firstAt = 0;
        bool whole = true;
    };

    void start(std::int64_t nowUs);
    Burst* queueBurst(BurstKind kind, std::vector<std::uint8_t> bytes, std::int64_t atUs);
    void queueStatusFrame(std::int64_t atUs);
    void queueGarbage(std::int64_t atUs);
    std::int64_t nextReleaseUs() const;
    void release(std::int64_t atUs);
    void deliver(Burst& burst, std::size_t i);
    void parseInput(std::int64_t atUs);
    void apply(std::uint8_t index, std::uint8_t value, std::int64_t atUs);
    void updateBroadcast();
    std::int64_t randomUs(std::int64_t lowUs, std::int64_t highUs);
    static std::int64_t byteReadyUs(const Burst& burst, std::size_t i);

    std::array<SimBlockState, kBlockCount> m_blocks{};
    std::array<SimConsoleState, kConsoleCount> m_consoles{};
    std::array<std::uint8_t, kConsoleCount> m_dkContacts{};
    std::uint16_t m_contactGroups = 0;
    std::array<std::uint8_t, kMaxEntry + 1> m_entries{};
    // Blocks whose zones the broadcast switched on, so that ending it switches only those off.
    std::bitset<kBlockCount> m_broadcastBlocks;

    bool m_silent = false;
    bool m_garbage = false;
    std::int64_t m_framePeriodUs = kFramePeriodMs * 1000;

    std::uint32_t m_validCommands = 0;
    std::uint32_t m_rejectedBytes = 0;
    std::uint32_t m_heartbeats = 0;
    std::int64_t m_lastHeartbeatMs = -1;
    std::uint32_t m_controlResets = 0;
    std::uint32_t m_framesSent = 0;
    std::uint64_t m_bytesLost = 0;
    std::deque<SimCommandRecord> m_recent;
    std::function<void(const SimCommandRecord&)> m_observer;
    std::function<void(const SimFrameArrival&)> m_arrivalObserver;

    std::mt19937 m_random;
    bool m_started = false;
    std::int64_t m_nowUs = 0;
    std::int64_t m_nextFrameUs = 0;
    std::int64_t m_nextGarbageUs = 0;
    std::deque<Burst> m_wire;      // bytes on their way over the line, in order
    std::int64_t m_lineFreeUs = 0; // when the line has sent everything queued
    std::int64_t m_lastReleaseUs = 0;
    bool m_lastReleaseWasAck = false;
    std::int64_t m_earliestReleaseUs = 0;
    std::deque<std::uint8_t> m_output; // in the station's adapter, ready to read
    std::uint64_t m_outputTotal = 0;   // bytes ever put into the adapter
    std::vector<std::uint8_t> m_input;
    std::int64_t m_lastInputUs = 0;
};

} // namespace darvent
