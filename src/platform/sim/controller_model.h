// The simulated system controller KC-5120 on the station's first line: its installation
// (sim_installation.h) sends a status frame on the controller's own clock and answers the
// commands it takes; the wire (sim_wire.h) carries the bytes to the station's adapter.
#pragma once

#include "platform/sim/sim_installation.h"
#include "platform/sim/sim_line_peer.h"
#include "platform/sim/sim_wire.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace darvent {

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

class ControllerModel final : public SimLinePeer, private SimWire::Sender {
public:
    static constexpr int kBlockCount = SimInstallation::kBlockCount;
    static constexpr int kConsoleCount = SimInstallation::kConsoleCount;
    static constexpr int kContactGroupCount = SimInstallation::kContactGroupCount;
    static constexpr int kDkContactCount = SimInstallation::kDkContactCount;

    // The frame and status block layouts are the station's own (core/protocol/frames.h,
    // core/protocol/status_layout.h); an acknowledgement has the shape of a command frame
    // with 0x92 in place of the index.
    static constexpr std::size_t kStatusBlockSize = darvent::kStatusBlockSize;
    static constexpr std::size_t kStatusFrameSize = darvent::kStatusFrameSize;
    static constexpr std::size_t kCommandFrameSize = darvent::kCommandFrameSize;
    static constexpr std::size_t kAckSize = darvent::kCommandFrameSize;
    static constexpr std::uint8_t kStatusFrameType = darvent::kStatusFrameType;
    static constexpr std::uint8_t kAckType = darvent::kAckFrameType;

    static constexpr std::uint8_t kMaxEntry = SimInstallation::kMaxEntry;
    static constexpr std::uint8_t kEntryControlReset = SimInstallation::kEntryControlReset;
    static constexpr std::uint8_t kEntryAll = SimInstallation::kEntryAll;
    static constexpr std::uint8_t kEntryHeartbeat = SimInstallation::kEntryHeartbeat;
    static constexpr std::uint8_t kEntryConsoleSelect = SimInstallation::kEntryConsoleSelect;
    static constexpr std::uint8_t kEntryAlertMask = SimInstallation::kEntryAlertMask;
    static constexpr std::uint8_t kEntryBroadcast = SimInstallation::kEntryBroadcast;

    static constexpr std::int64_t kFramePeriodMs = 500;
    // 57 600 baud, 10 bits per byte on the wire.
    static constexpr std::int64_t kLineBytesPerSecond = 5760;
    // What the adapter can hold unread; further bytes are lost.
    static constexpr std::size_t kOutputCapacity = 65536;
    static constexpr std::size_t kRecentCommandCount = SimInstallation::kRecentCommandCount;

    // Starts with the demo installation (see SimInstallation); the seed drives the wire's
    // randomness (piece sizes, noise).
    explicit ControllerModel(std::uint32_t seed = 1);

    // Installation (SimInstallation tells the ranges).
    void clearInstallation() { m_installation.clearInstallation(); }
    const SimBlockState& block(int n) const { return m_installation.block(n); }
    void setBlockPresent(int n, bool present) { m_installation.setBlockPresent(n, present); }
    void setBlockGroup(int n, std::uint8_t group) { m_installation.setBlockGroup(n, group); }
    void setBatteryFault(int n, bool fault) { m_installation.setBatteryFault(n, fault); }
    void setDisplayCode(int n, std::uint8_t code) { m_installation.setDisplayCode(n, code); }
    void setZoneState(int n, std::uint8_t zones) { m_installation.setZoneState(n, zones); }
    void setLineFault(int n, std::uint8_t mask) { m_installation.setLineFault(n, mask); }

    const SimConsoleState& console(int k) const { return m_installation.console(k); }
    void setConsolePresent(int k, bool present) { m_installation.setConsolePresent(k, present); }
    void setConsoleFault(int k, bool fault) { m_installation.setConsoleFault(k, fault); }

    bool contactGroup(int g) const { return m_installation.contactGroup(g); }
    void setContactGroup(int g, bool active) { m_installation.setContactGroup(g, active); }
    std::uint16_t contactGroups() const { return m_installation.contactGroups(); }

    bool dkContact(int dk, int contact) const { return m_installation.dkContact(dk, contact); }
    void setDkContact(int dk, int contact, bool active) { m_installation.setDkContact(dk, contact, active); }
    std::uint8_t dkContacts(int dk) const { return m_installation.dkContacts(dk); }
    int selectedConsole() const { return m_installation.selectedConsole(); }
    void selectConsole(int dk) { m_installation.selectConsole(dk); }

    // Line behaviour. A silent controller still takes and applies commands but puts nothing
    // on the line; garbage mixes random bytes between and into the frames.
    void setSilent(bool silent) { m_wire.setSilent(silent); }
    bool silent() const { return m_wire.silent(); }
    void setGarbage(bool garbage) { m_wire.setGarbage(garbage); }
    bool garbage() const { return m_wire.garbage(); }
    // The controller's own clock: the time from one status frame to the next, in
    // microseconds (kFramePeriodMs unless set; a real controller's clock runs a little off
    // the station's). Takes effect from the next frame.
    void setFramePeriodUs(std::int64_t us) { m_framePeriodUs = us > 0 ? us : kFramePeriodMs * 1000; }
    std::int64_t framePeriodUs() const { return m_framePeriodUs; }

    // What the station has told the controller.
    std::uint8_t entry(int index) const { return m_installation.entry(index); }
    std::uint32_t validCommandCount() const { return m_installation.validCommandCount(); }
    std::uint32_t rejectedByteCount() const { return m_installation.rejectedByteCount(); }
    std::uint32_t heartbeatCount() const { return m_installation.heartbeatCount(); }
    std::uint8_t lastHeartbeatValue() const { return m_installation.lastHeartbeatValue(); }
    std::int64_t lastHeartbeatMs() const { return m_installation.lastHeartbeatMs(); }
    std::uint32_t controlResetCount() const { return m_installation.controlResetCount(); }
    std::uint32_t statusFramesSent() const { return m_framesSent; }
    std::uint64_t bytesLost() const { return m_wire.bytesLost(); }
    const std::deque<SimCommandRecord>& recentCommands() const { return m_installation.recentCommands(); }
    // Called for every valid command frame, after it has been applied.
    void setCommandObserver(std::function<void(const SimCommandRecord&)> observer)
    {
        m_installation.setCommandObserver(std::move(observer));
    }
    // Called for every status frame as its last byte reaches the adapter.
    void setFrameArrivalObserver(std::function<void(const SimFrameArrival&)> observer)
    {
        m_arrivalObserver = std::move(observer);
    }
    // Bytes that have left the adapter, read by the station or lost when it was pulled out:
    // the stream position of the next byte a read takes.
    std::uint64_t outputTaken() const { return m_wire.outputTaken(); }

    std::array<std::uint8_t, kStatusBlockSize> statusBlock() const { return m_installation.statusBlock(); }
    std::array<std::uint8_t, kStatusFrameSize> statusFrame() const { return m_installation.statusFrame(); }

    // SimLinePeer
    void advance(std::int64_t nowMs) override;
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) override;
    std::size_t pendingOutput() const override { return m_wire.pendingOutput(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size) override;
    void discardOutput() override;
    std::int64_t nextDueMs() const override;

private:
    // SimWire::Sender: the status frames on the controller's clock.
    std::int64_t nextSendUs() const override { return m_nextFrameUs; }
    void sendDue(std::int64_t atUs) override;
    void arrived(const SimWireArrival& arrival) override;

    SimInstallation m_installation;
    SimWire m_wire;
    std::int64_t m_framePeriodUs = kFramePeriodMs * 1000;
    std::int64_t m_nextFrameUs = 0;
    std::uint32_t m_framesSent = 0;
    std::function<void(const SimFrameArrival&)> m_arrivalObserver;
};

} // namespace darvent
