// CRC-16 of ModBus RTU frames (CRC-16/MODBUS: reflected polynomial 0xA001, initial value
// 0xFFFF, no final XOR; check value 0x4B37 for "123456789"). Sent low byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace darvent {

std::uint16_t crc16Modbus(const std::uint8_t* data, std::size_t size);

inline std::uint8_t crcLow(std::uint16_t crc) { return static_cast<std::uint8_t>(crc & 0xFF); }
inline std::uint8_t crcHigh(std::uint16_t crc) { return static_cast<std::uint8_t>(crc >> 8); }

} // namespace darvent
