// What the rest of the station reads of the ModBus link: the contact byte of the ModBus
// alert source and whether the device answers (the MB contact lamps, the scenario engine and
// the ModBus line state entry of the command image).
#pragma once

#include <cstdint>

namespace darvent {

class ModbusInputs {
public:
    virtual ~ModbusInputs() = default;
    // Bit N-1: the coil of group N's relay is on. Kept when the device stops answering.
    virtual std::uint8_t inputByte() const = 0;
    virtual bool answering() const = 0;
};

} // namespace darvent
