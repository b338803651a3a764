// What the ModBus poll needs of its adapter (the second USB-to-RS-485 adapter): whether it is
// open, its receive queue, reads and writes, and the rate chosen on the settings tab.
#pragma once

#include <cstdint>

#include "core/link/adapter_driver.h"

namespace darvent {

class ModbusLine {
public:
    virtual ~ModbusLine() = default;

    virtual bool isOpen() const = 0;
    virtual AdapterStatus queryStatus(AdapterQueues& queues) = 0;
    virtual AdapterStatus read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) = 0;
    virtual AdapterStatus write(const std::uint8_t* data, std::uint32_t n, std::uint32_t& written) = 0;

    // The operator picked SetBaudeRate item itemIndex: the divisor goes to the open adapter
    // at once and is used at every later opening.
    virtual void applyBaudIndex(int itemIndex) = 0;
    // A selection loaded from the settings file: used from the next opening on only.
    virtual void rememberBaudIndex(int itemIndex) = 0;
};

} // namespace darvent
