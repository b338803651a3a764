/*
 * Computes the CRC-8 a byte at a time from a 256-entry table built at compile time.
 */
#include "core/protocol/crc8.h"

#include <array>

namespace darvent {

namespace {

constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint8_t reg = static_cast<std::uint8_t>(byte);
        // Byte 1 reaches 0x80 after seven shifts; the eighth drops that bit and folds in 0x31, so
        // entry 1 is 0x31.
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80) ? static_cast<std::uint8_t>((reg << 1) ^ 0x31) : static_cast<std::uint8_t>(reg << 1);
        table[static_cast<std::size_t>(byte)] = reg;
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint8_t crc8(const std::uint8_t* data, std::size_t size)
{
    // An empty input returns this value unchanged.
    std::uint8_t reg = 0xFF;
    for (std::size_t i = 0; i < size; ++i)
        reg = kTable[reg ^ data[i]];
    return reg;
}

} // namespace darvent
