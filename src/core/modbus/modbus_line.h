// What the ModBus poll needs of its line (the second USB-to-RS-485 adapter): whether it is
// open, what has arrived, writes, and the rate chosen on the settings tab.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/common/serial_line.h"

namespace darvent {

class ModbusLine {
public:
    virtual ~ModbusLine() = default;

    virtual bool isOpen() const = 0;
    // As SerialLine::readWaiting; an error while the line is closed.
    virtual LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) = 0;
    // As SerialLine::write; an error while the line is closed.
    virtual LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;

    // SetBaudeRate item itemIndex, picked or loaded: the divisor goes to the open adapter at
    // once and is used at every later opening.
    virtual void applyBaudIndex(int itemIndex) = 0;

    // `reopened` runs whenever the adapter has been opened again after start-up, so the poll
    // the reopening left idle goes on; an empty one stops telling. A line that is never
    // reopened has nothing to tell.
    virtual void setReopenedHandler(std::function<void()> reopened) { (void)reopened; }
};

} // namespace darvent
