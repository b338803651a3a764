// The simulated installation behind the system controller KC-5120: blocks, consoles, contact
// groups and paging consoles, and the command image the station writes. It says what the
// controller's frames carry and what each command does and is answered with; when and how
// the bytes travel is the wire's business (sim_wire.h).
#pragma once

#include "core/protocol/frames.h"
#include "core/protocol/status_layout.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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

struct SimCommandRecord {
    std::int64_t timeMs = 0;
    std::uint8_t index = 0;
    std::uint8_t value = 0;
};

class SimInstallation {
public:
    static constexpr int kBlockCount = 64;
    static constexpr int kConsoleCount = 9;
    static constexpr int kContactGroupCount = 16;
    static constexpr int kDkContactCount = 8;

    // Command image entries the controller acts on.
    static constexpr std::uint8_t kMaxEntry = 101;
    static constexpr std::uint8_t kEntryControlReset = 90;
    static constexpr std::uint8_t kEntryAll = 95;
    static constexpr std::uint8_t kEntryHeartbeat = 96;
    static constexpr std::uint8_t kEntryConsoleSelect = 97;
    static constexpr std::uint8_t kEntryAlertMask = 98;
    static constexpr std::uint8_t kEntryBroadcast = 101;

    // A command frame whose bytes are this far apart is broken; the controller drops the part.
    static constexpr std::int64_t kInputGapUs = 20'000;
    static constexpr std::size_t kRecentCommandCount = 32;

    // Starts with the demo installation: blocks 1 ... 8 present in groups 1 ... 4 (two blocks
    // each), consoles 1 and 2 present.
    SimInstallation();

    // Makes every block and console absent and every contact open.
    void clearInstallation();

    // Block numbers 1 ... 64, consoles and paging consoles 1 ... 9, contact groups 1 ... 16,
    // paging-console contacts 1 ... 8; out-of-range numbers are ignored.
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

    // What the station has told the controller.
    std::uint8_t entry(int index) const;
    std::uint32_t validCommandCount() const { return m_validCommands; }
    std::uint32_t rejectedByteCount() const { return m_rejectedBytes; }
    std::uint32_t heartbeatCount() const { return m_heartbeats; }
    std::uint8_t lastHeartbeatValue() const { return m_entries[kEntryHeartbeat]; }
    std::int64_t lastHeartbeatMs() const { return m_lastHeartbeatMs; } // -1 before the first
    std::uint32_t controlResetCount() const { return m_controlResets; }
    const std::deque<SimCommandRecord>& recentCommands() const { return m_recent; }
    // Called for every valid command frame, after it has been applied and answered.
    void setCommandObserver(std::function<void(const SimCommandRecord&)> observer);

    std::array<std::uint8_t, kStatusBlockSize> statusBlock() const;
    std::array<std::uint8_t, kStatusFrameSize> statusFrame() const;

    // Bytes the station wrote, arriving at atUs: every valid command frame among them is
    // applied and its acknowledgement handed to `answer`, in order.
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t atUs,
                 const std::function<void(const CommandFrame&)>& answer);
    // Forgets a command frame half received (the line was cut).
    void dropInput() { m_input.clear(); }

private:
    void apply(std::uint8_t index, std::uint8_t value, std::int64_t atUs,
               const std::function<void(const CommandFrame&)>& answer);
    void updateBroadcast();

    std::array<SimBlockState, kBlockCount> m_blocks{};
    std::array<SimConsoleState, kConsoleCount> m_consoles{};
    std::array<std::uint8_t, kConsoleCount> m_dkContacts{};
    std::uint16_t m_contactGroups = 0;
    std::array<std::uint8_t, kMaxEntry + 1> m_entries{};
    // Blocks whose zones the broadcast switched on, so that ending it switches only those off.
    std::bitset<kBlockCount> m_broadcastBlocks;

    std::uint32_t m_validCommands = 0;
    std::uint32_t m_rejectedBytes = 0;
    std::uint32_t m_heartbeats = 0;
    std::int64_t m_lastHeartbeatMs = -1;
    std::uint32_t m_controlResets = 0;
    std::deque<SimCommandRecord> m_recent;
    std::function<void(const SimCommandRecord&)> m_observer;

    std::vector<std::uint8_t> m_input;
    std::int64_t m_lastInputUs = 0;
};

} // namespace darvent
