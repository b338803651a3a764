// The command image the station keeps in step with the system controller (entries 1 ... 101)
// and the sent copy recording what the controller has been told; an entry that differs
// from its sent copy is still to be sent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace darvent {

namespace image_index {
inline constexpr int kFirstZone = 1; // 1 ... 64: zones of ZB1 ... ZB64
inline constexpr int kLastZone = 64;
inline constexpr int kControlReset = 90;
inline constexpr int kModbusState = 91;
inline constexpr int kContactGroups = 92;
inline constexpr int kAll = 95;
inline constexpr int kHeartbeat = 96;
inline constexpr int kSourceAddress = 97;
inline constexpr int kAlertGroupMask = 98;
inline constexpr int kBlockChoice = 99;
inline constexpr int kControllerAddress = 100;
inline constexpr int kBroadcast = 101;
} // namespace image_index

class CommandImage {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 101;
    static constexpr int kSize = 102; // index 0 carries no entry
    using Entries = std::array<std::uint8_t, kSize>;

    // Indices outside 0 ... 101 read as 0 and ignore writes: no caller can corrupt memory.
    std::uint8_t value(int index) const;
    std::uint8_t sent(int index) const;

    // Changes the entry; a later exchange tick sends it.
    void write(int index, std::uint8_t value);
    // Changes the entry and its sent copy alike: the local record moves, nothing is sent.
    void writeLocal(int index, std::uint8_t value);
    // Forgets what the controller was told for from ... to, so every non-zero entry there
    // goes out again.
    void fullResend(int from = 0, int to = kLast);

    // The lowest entry 1 ... 101 that differs from its sent copy.
    std::optional<int> firstChanged() const;
    // Records the entry as sent and returns the value to send.
    std::uint8_t takeForSending(int index);

private:
    static bool inRange(int index) { return index >= 0 && index < kSize; }
    Entries m_image{};
    Entries m_sent{};
};

} // namespace darvent
