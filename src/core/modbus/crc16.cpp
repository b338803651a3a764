#include "core/modbus/crc16.h"

#include <array>

namespace darvent {

namespace {

// The two 256-entry tables of the ModBus reference code: one gives the byte sent first, the
// other the byte sent second. Both are halves of the reflected table of polynomial 0xA001.
struct Tables {
    std::array<std::uint8_t, 256> first{};
    std::array<std::uint8_t, 256> second{};
};

constexpr Tables makeTables()
{
    Tables t;
    for (int byte = 0; byte < 256; ++byte) {
        std::uint16_t reg = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? static_cast<std::uint16_t>((reg >> 1) ^ 0xA001) : static_cast<std::uint16_t>(reg >> 1);
        t.first[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(reg & 0xFF);
        t.second[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(reg >> 8);
    }
    return t;
}

constexpr Tables kTables = makeTables();

} // namespace

std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t first = 0xFF; // goes on the line first
    std::uint8_t second = 0xFF;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t index = first ^ data[i];
        first = static_cast<std::uint8_t>(second ^ kTables.first[index]);
        second = kTables.second[index];
    }
    return static_cast<std::uint16_t>((second << 8) | first);
}

} // namespace darvent
