// CRC-8 of the controller frames: polynomial 0x31, initial value 0xFF, most significant
// bit first, no reflection, no final XOR (check value 0xF7 for "123456789").
#pragma once

#include <cstddef>
#include <cstdint>

namespace darvent {

std::uint8_t crc8(const std::uint8_t* data, std::size_t size);

} // namespace darvent
