/*
 * Builds the read-coils request and turns the answer into one input byte; no state is kept between
 * calls. parseRelayNumber supplies the relay numbers that tell evaluateAnswer which coil feeds
 * which group bit.
 */
#include "core/modbus/modbus_frames.h"

#include "core/modbus/crc16.h"

namespace darvent {

ModbusRequest makeReadCoilsRequest(std::uint8_t address)
{
    ModbusRequest request{address,
                          modbus::kReadCoils,
                          static_cast<std::uint8_t>(modbus::kFirstCoil >> 8),
                          static_cast<std::uint8_t>(modbus::kFirstCoil & 0xFF),
                          static_cast<std::uint8_t>(modbus::kCoilCount >> 8),
                          static_cast<std::uint8_t>(modbus::kCoilCount & 0xFF),
                          0,
                          0};
    // The CRC covers only the six bytes before it. Unlike the coil address and count above, it
    // goes low byte first.
    const std::uint16_t crc = crc16Modbus(request.data(), 6);
    request[6] = crcLow(crc);
    request[7] = crcHigh(crc);
    return request;
}

std::optional<int> parseRelayNumber(std::string_view text)
{
    // Three characters at most keep the sum at 999 or less, so it cannot overflow; "007" passes as
    // 7.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > modbus::kMaxRelay)
        return std::nullopt;
    return value;
}

AnswerEvaluation evaluateAnswer(const std::uint8_t* data, std::size_t size, const RelayNumbers& relays)
{
    AnswerEvaluation result;
    if (size != modbus::kAnswerSize || data == nullptr)
        return result;
    // Set before the CRC check, so a damaged answer of the right length returns answered true with
    // input empty.
    result.answered = true;
    const std::size_t crcAt = modbus::kAnswerSize - 2;
    const std::uint16_t crc = crc16Modbus(data, crcAt);
    if (data[crcAt] != crcLow(crc) || data[crcAt + 1] != crcHigh(crc))
        return result;

    std::uint8_t input = 0;
    for (int group = 0; group < modbus::kGroupCount; ++group) {
        const auto& relay = relays[static_cast<std::size_t>(group)];
        if (!relay || *relay < 1 || *relay > modbus::kMaxRelay)
            continue;
        // Relay 10 is coil 9: data byte 1, bit 1, counted from the lowest bit.
        const int coil = *relay - 1; // 0 ... 254: always inside the 32 data bytes
        const std::uint8_t byte = data[modbus::kAnswerDataOffset + static_cast<std::size_t>(coil / 8)];
        if ((byte >> (coil % 8)) & 1)
            input = static_cast<std::uint8_t>(input | (1u << group));
    }
    result.input = input;
    return result;
}

} // namespace darvent
