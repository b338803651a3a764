// Byte layout of the frames on the controller line: the 337-byte status frame, the
// acknowledgement and the three-byte command frame, each closed by CRC-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace darvent {

inline constexpr std::uint8_t kStatusFrameType = 0x91;
inline constexpr std::uint8_t kAckFrameType = 0x92;
inline constexpr std::size_t kStatusBlockSize = 335;
inline constexpr std::size_t kStatusFrameSize = kStatusBlockSize + 2; // type, block, CRC
inline constexpr std::size_t kCommandFrameSize = 3;

using StatusBlock = std::array<std::uint8_t, kStatusBlockSize>;
using CommandFrame = std::array<std::uint8_t, kCommandFrameSize>;

// Index, value, CRC-8 of the two.
CommandFrame makeCommandFrame(std::uint8_t index, std::uint8_t value);
// 0x91, the block, CRC-8 of the first 336 bytes.
std::vector<std::uint8_t> makeStatusFrame(const StatusBlock& block);
// A whole status frame at data whose checksum holds.
bool statusFrameValid(const std::uint8_t* frame);

} // namespace darvent
