// Reading the controller's status block: the 64 block records, the contact bytes of the
// controller groups and of the paging console, the nine console bytes, and the text a
// block's display code stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/protocol/frames.h"
#include "core/protocol/status_layout.h"

namespace darvent {

inline constexpr int kBlockCount = 64;
inline constexpr int kConsoleCount = 9;
inline constexpr int kZoneCount = 8;

// The five bytes of one block as the controller reports it.
struct BlockRecord {
    std::uint8_t address = 0;     // +0: the block number when the block answers
    std::uint8_t flags = 0;       // +1: bit 4 battery fault, bits 0 ... 3 group number
    std::uint8_t display = 0;     // +2: display code
    std::uint8_t zones = 0;       // +3: bit k-1 = speaker zone SPk active
    std::uint8_t lineChecker = 0; // +4: bit k-1 = fault on speaker line k
    friend bool operator==(const BlockRecord&, const BlockRecord&) = default;
};

// Block n = 1 ... 64; any other number reads as an all-zero record.
BlockRecord blockRecord(const StatusBlock& status, int n);
// Console k = 1 ... 9; any other number reads as 0 (absent).
std::uint8_t consoleByte(const StatusBlock& status, int k);

inline bool blockAnswers(const BlockRecord& record, int n) { return record.address == n; }
inline bool batteryFault(const BlockRecord& record) { return (record.flags & 0x10) != 0; }
inline int groupNumber(const BlockRecord& record) { return record.flags & 0x0F; }
// The overview's fault rule: not answering, battery fault, or a speaker line fault.
inline bool blockFaulty(const BlockRecord& record, int n)
{
    return !blockAnswers(record, n) || batteryFault(record) || record.lineChecker != 0;
}
// Console byte 1 means present and in order; anything else is a fault or no console.
inline bool consoleInOrder(std::uint8_t value) { return value == 1; }

// Input k = 1 ... 8 of a contact byte (or of a zone or line byte).
inline bool bitOf(std::uint8_t value, int k) { return k >= 1 && k <= 8 && ((value >> (k - 1)) & 1) != 0; }

// The display code as the block's own display shows it: high half 2 is "C" and the
// console address, high half 0 is "0", any other high half h is "F" and 6 - h, which is
// negative for h of 7 and above.
std::string displayText(std::uint8_t code);
// High half 1 (F5) lights the speaker lamps lime instead of red.
inline bool displayLightsLime(std::uint8_t code) { return (code >> 4) == 1; }

} // namespace darvent
