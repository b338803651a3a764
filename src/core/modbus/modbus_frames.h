// The two ModBus RTU frames the station uses: the read-coils request for the 255 coils from
// 10000, and the evaluation of its 37-byte answer into the eight inputs of the ModBus source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace darvent {

namespace modbus {
inline constexpr std::uint8_t kReadCoils = 0x01;
inline constexpr std::uint16_t kFirstCoil = 0x2710; // 10000
inline constexpr std::uint16_t kCoilCount = 255;
inline constexpr std::size_t kRequestSize = 8;
// Address, function, byte count, 32 data bytes, CRC low and high.
inline constexpr std::size_t kAnswerSize = 37;
inline constexpr std::size_t kAnswerDataOffset = 3;
inline constexpr std::size_t kAnswerDataBytes = 32;
inline constexpr int kGroupCount = 8;
inline constexpr int kMaxRelay = 255;
} // namespace modbus

using ModbusRequest = std::array<std::uint8_t, modbus::kRequestSize>;

// Relay number of each ModBus scenario group; empty where the field holds no usable
// number, and that group then reads no coil.
using RelayNumbers = std::array<std::optional<int>, modbus::kGroupCount>;

ModbusRequest makeReadCoilsRequest(std::uint8_t address);

// A relay number field's text as a relay number: decimal digits only, value 1 ... 255.
std::optional<int> parseRelayNumber(std::string_view text);

struct AnswerEvaluation {
    bool answered = false;             // exactly 37 bytes: the device counts as answering
    std::optional<std::uint8_t> input; // the new input byte, only when the CRC holds
};

// Decides on what one read brought. Only the 37-byte shape is checked, plus its CRC;
// address, function code and byte count are taken as they come. Bit N-1 of the input byte
// is coil (relay of group N) - 1 of the block; a group without a relay number gets 0.
AnswerEvaluation evaluateAnswer(const std::uint8_t* data, std::size_t size, const RelayNumbers& relays);

} // namespace darvent
