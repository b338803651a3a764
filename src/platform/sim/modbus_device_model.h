// The simulated ModBus RTU device on the second RS-485 line: a slave at one address holding
// 255 coils from 10000 that answers read-coils requests with a correct CRC-16. It can be
// switched to answer with exceptions, to stay silent, or to answer late.
#pragma once

#include "platform/sim/sim_line_peer.h"
#include "platform/sim/sim_wire.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace darvent {

class ModbusDeviceModel final : public SimLinePeer {
public:
    static constexpr std::uint16_t kFirstCoil = 10000;
    static constexpr int kCoilCount = 255;
    static constexpr std::uint8_t kDefaultAddress = 2;
    static constexpr std::uint32_t kDefaultBaud = 9600;
    // Time the device takes to decide before its answer starts.
    static constexpr std::int64_t kTurnaroundMs = 5;
    // Request bytes further apart than this belong to different frames.
    static constexpr std::int64_t kFrameGapMs = 20;

    // ModBus exception codes.
    static constexpr std::uint8_t kIllegalFunction = 0x01;
    static constexpr std::uint8_t kIllegalAddress = 0x02;
    static constexpr std::uint8_t kIllegalValue = 0x03;
    static constexpr std::uint8_t kDeviceFailure = 0x04;

    explicit ModbusDeviceModel(std::uint8_t address = kDefaultAddress);

    std::uint8_t address() const { return m_address; }
    void setAddress(std::uint8_t address) { m_address = address; }

    // Coils by relay number 1 ... 255 (coil 10000 + relay - 1); others are ignored.
    bool coil(int relay) const;
    void setCoil(int relay, bool on);
    void clearCoils() { m_coils.reset(); }

    // Non-zero: every request to this device is answered with this exception code.
    void setForcedException(std::uint8_t code) { m_forcedException = code; }
    std::uint8_t forcedException() const { return m_forcedException; }
    // Requests are taken but never answered.
    void setSilent(bool silent) { m_silent = silent; }
    bool silent() const { return m_silent; }
    // Answers start this much later than the device's turnaround.
    void setLateMs(std::int64_t ms) { m_lateMs = ms < 0 ? 0 : ms; }
    std::int64_t lateMs() const { return m_lateMs; }
    // Line rate for the answer's bytes (10 bits per byte on the wire).
    void setBaud(std::uint32_t baud);
    std::uint32_t baud() const { return m_baud; }

    // Requests with a good CRC addressed to this device; answers put on the line.
    std::uint32_t requestCount() const { return m_requests; }
    std::uint32_t answerCount() const { return m_answers; }
    // Bytes dropped while looking for a frame with a good CRC.
    std::uint32_t rejectedByteCount() const { return m_rejected; }

    // SimLinePeer
    void advance(std::int64_t nowMs) override;
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs) override;
    std::size_t pendingOutput() const override { return m_wire.pendingOutput(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size) override;
    void discardOutput() override;
    std::int64_t nextDueMs() const override;

private:
    void parseInput(std::int64_t nowUs);
    std::vector<std::uint8_t> answerTo(const std::uint8_t* request) const;
    void send(std::vector<std::uint8_t> frame, std::int64_t nowUs);

    std::uint8_t m_address;
    std::bitset<kCoilCount> m_coils;
    std::uint8_t m_forcedException = 0;
    bool m_silent = false;
    std::int64_t m_lateMs = 0;
    std::uint32_t m_baud = kDefaultBaud;

    std::uint32_t m_requests = 0;
    std::uint32_t m_answers = 0;
    std::uint32_t m_rejected = 0;

    std::vector<std::uint8_t> m_input;
    std::int64_t m_lastInputUs = 0;
    SimWire m_wire;
};

} // namespace darvent
