// What the ModBus poll needs of its adapter (the second USB-to-RS-485 adapter): whether it is
// open, how many bytes wait, reads and writes, and the rate chosen on the settings tab.
#pragma once

#include <cstdint>

namespace darvent {

class ModbusLine {
public:
    virtual ~ModbusLine() = default;

    virtual bool isOpen() const = 0;
    // Bytes waiting in the adapter; false when the status query fails.
    virtual bool waitingBytes(std::uint32_t& count) = 0;
    // Takes at most n waiting bytes, never waits; false when the read fails.
    virtual bool read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) = 0;
    // The outcome is not needed: a request that does not go out shows as a missed answer.
    virtual void write(const std::uint8_t* data, std::uint32_t n) = 0;

    // SetBaudeRate item itemIndex, picked or loaded: the divisor goes to the open adapter at
    // once and is used at every later opening.
    virtual void applyBaudIndex(int itemIndex) = 0;
};

} // namespace darvent
