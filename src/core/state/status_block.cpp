/*
 * Reads single records out of the raw status block, with a range check before each access, and
 * turns display codes into text.
 */
#include "core/state/status_block.h"

namespace darvent {

BlockRecord blockRecord(const StatusBlock& status, int n)
{
    if (n < 1 || n > kBlockCount)
        return {};
    // Records lie back to back from byte 0, so block 1 starts there.
    const std::size_t at = status_offset::kBlockRecordSize * static_cast<std::size_t>(n - 1);
    return BlockRecord{status[at], status[at + 1], status[at + 2], status[at + 3], status[at + 4]};
}

std::uint8_t consoleByte(const StatusBlock& status, int k)
{
    if (k < 1 || k > kConsoleCount)
        return 0;
    return status[status_offset::kFirstConsole + static_cast<std::size_t>(k - 1)];
}

std::string displayText(std::uint8_t code)
{
    // For example, 0x23 gives "C3", 0x10 gives "F5" and 0x80 gives "F-2".
    const int high = code >> 4;
    const int low = code & 0x0F;
    if (high == 2)
        return "C" + std::to_string(low);
    if (high == 0)
        return "0";
    return "F" + std::to_string(6 - high);
}

} // namespace darvent
