/*
 * Collects request bytes, cuts them into 8-byte frames and queues the answers on a simulated wire.
 * receive brings the wire up to the present, adds the bytes to m_input and lets parseInput find
 * frames by their CRC; answerTo builds the reply and send gives it a start time. advance moves the
 * wire's clock on, and readOutput takes bytes from it. Callers give time in milliseconds, the wire
 * counts in microseconds.
 */
#include "platform/sim/modbus_device_model.h"

#include "core/modbus/crc16.h"

#include <algorithm>

namespace darvent {

namespace {

constexpr std::int64_t kUsPerMs = 1000;
constexpr std::size_t kRequestSize = 8; // functions 0x01 ... 0x06 all have 8-byte requests
constexpr std::uint8_t kReadCoils = 0x01;
constexpr int kMaxCoilsPerRead = 2000;

bool crcHolds(const std::uint8_t* frame, std::size_t size)
{
    const std::uint16_t crc = crc16Modbus(frame, size - 2);
    return frame[size - 2] == crcLow(crc) && frame[size - 1] == crcHigh(crc);
}

void appendCrc(std::vector<std::uint8_t>& frame)
{
    const std::uint16_t crc = crc16Modbus(frame.data(), frame.size());
    frame.push_back(crcLow(crc));
    frame.push_back(crcHigh(crc));
}

// The device's transmitter steps from byte to byte by whole microseconds, and nothing
// between it and the station's adapter holds bytes back.
SimWireConfig deviceLine(std::uint32_t baud)
{
    SimWireConfig config;
    // At 9600 baud this is 10'000'000 / 9600 = 1041 us, rounded down. baud must not be 0; setBaud
    // puts the default in its place.
    config.pacing = SimWirePacing::usPerByte(10 * 1'000'000 / static_cast<std::int64_t>(baud));
    return config;
}

} // namespace

// m_wire is built from m_baud, so m_baud must stay declared before it in the class.
ModbusDeviceModel::ModbusDeviceModel(std::uint8_t address) : m_address(address), m_wire(deviceLine(m_baud)) {}

void ModbusDeviceModel::setBaud(std::uint32_t baud)
{
    m_baud = baud == 0 ? kDefaultBaud : baud;
    m_wire.setPacing(deviceLine(m_baud).pacing);
}

bool ModbusDeviceModel::coil(int relay) const
{
    return relay >= 1 && relay <= kCoilCount && m_coils.test(static_cast<std::size_t>(relay - 1));
}

void ModbusDeviceModel::setCoil(int relay, bool on)
{
    if (relay >= 1 && relay <= kCoilCount)
        m_coils.set(static_cast<std::size_t>(relay - 1), on);
}

// The pause is measured between calls: with 5 bytes held from 100 ms, a call at 120 ms joins them,
// one at 121 ms drops them and counts 5 rejected.
void ModbusDeviceModel::receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs)
{
    const std::int64_t nowUs = nowMs * kUsPerMs;
    advance(nowMs);
    // A pause inside a frame ends it: what came before cannot join up with what follows.
    if (!m_input.empty() && nowUs - m_lastInputUs > kFrameGapMs * kUsPerMs) {
        m_rejected += static_cast<std::uint32_t>(m_input.size());
        m_input.clear();
    }
    m_lastInputUs = nowUs;
    m_input.insert(m_input.end(), data, data + size);
    parseInput(nowUs);
}

void ModbusDeviceModel::parseInput(std::int64_t nowUs)
{
    std::size_t at = 0;
    // Fewer than 8 bytes left over wait in m_input for the next call. With one stray byte before a
    // request, the check fails at 0, holds at 1, and at ends on 9.
    while (m_input.size() - at >= kRequestSize) {
        const std::uint8_t* frame = &m_input[at];
        if (!crcHolds(frame, kRequestSize)) {
            ++at; // look for the next frame start
            ++m_rejected;
            continue;
        }
        at += kRequestSize;
        if (frame[0] != m_address)
            continue; // for another device, or a broadcast, which is never answered
        ++m_requests;
        if (m_silent)
            continue;
        send(answerTo(frame), nowUs);
    }
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(at));
}

std::vector<std::uint8_t> ModbusDeviceModel::answerTo(const std::uint8_t* request) const
{
    const std::uint8_t function = request[1];
    auto exception = [&](std::uint8_t code) {
        std::vector<std::uint8_t> frame{m_address, static_cast<std::uint8_t>(function | 0x80), code};
        appendCrc(frame);
        return frame;
    };
    if (m_forcedException != 0)
        return exception(m_forcedException);
    if (function != kReadCoils)
        return exception(kIllegalFunction);
    const int start = (request[2] << 8) | request[3];
    const int count = (request[4] << 8) | request[5];
    if (count < 1 || count > kMaxCoilsPerRead)
        return exception(kIllegalValue);
    // The last coil is 10254: start 10254 with count 1 passes, count 2 reaches 10256, above 10255,
    // and is refused.
    if (start < kFirstCoil || start + count > kFirstCoil + kCoilCount)
        return exception(kIllegalAddress);

    // Rounds up to whole bytes: 10 coils need 2. Each byte fills from its lowest bit, so the ninth
    // coil asked for is bit 0 of the second byte, and unused high bits stay 0.
    const auto bytes = static_cast<std::size_t>((count + 7) / 8);
    std::vector<std::uint8_t> frame{m_address, kReadCoils, static_cast<std::uint8_t>(bytes)};
    frame.resize(3 + bytes, 0);
    for (int i = 0; i < count; ++i)
        if (m_coils.test(static_cast<std::size_t>(start - kFirstCoil + i)))
            frame[3 + static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
    appendCrc(frame);
    return frame;
}

void ModbusDeviceModel::send(std::vector<std::uint8_t> frame, std::int64_t nowUs)
{
    m_wire.send(std::move(frame), nowUs + (kTurnaroundMs + m_lateMs) * kUsPerMs);
    ++m_answers;
}

void ModbusDeviceModel::advance(std::int64_t nowMs) { m_wire.advance(nowMs * kUsPerMs); }

std::size_t ModbusDeviceModel::readOutput(std::uint8_t* buffer, std::size_t size)
{
    return m_wire.readOutput(buffer, size);
}

void ModbusDeviceModel::discardOutput()
{
    m_wire.discard();
    // A half-received request goes too, uncounted, so it cannot join bytes that come later.
    m_input.clear();
}

std::int64_t ModbusDeviceModel::nextDueMs() const
{
    const std::int64_t dueUs = m_wire.nextDueUs();
    if (dueUs == kNothingDue)
        return kNothingDue;
    // Rounds up, since advancing to the millisecond before would fall short of the due time: 1041
    // us gives 2 ms.
    return (dueUs + kUsPerMs - 1) / kUsPerMs;
}

} // namespace darvent
