// What the operator sees of the ModBus poll: the lamps "TxD ModBus" (ind_txd_mb) and
// "RxD ModBus" (ind_rxd_mb), and the input byte and answer flag the MB lamps draw.
#pragma once

#include <cstdint>

#include "core/common/property.h"
#include "core/common/rgb.h"

namespace darvent {

namespace modbus_texts {
inline constexpr const char* kTxdLamp = "TxD ModBus";
inline constexpr const char* kRxdLamp = "RxD ModBus";
} // namespace modbus_texts

struct ModbusView {
    Property<Rgb> transmitLamp{colors::kGrey};
    Property<Rgb> receiveLamp{colors::kGrey};
    Property<std::uint8_t> inputByte{0};
    Property<bool> answering{false};
};

} // namespace darvent
