// The USB-to-RS-485 adapters the system has: listed by their descriptions and opened by one
// as a serial line; and the operator's text for an adapter call that failed.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/serial_line.h"

namespace darvent {

// Descriptions are held whole up to this many characters.
inline constexpr std::size_t kMaxDescriptionLength = 63;

// The adapters present, in the order that makes the first the controller line and the
// second the ModBus line. An adapter that has only just arrived may be counted before it can
// tell its description; its entry stays empty until it can.
using AdapterList = std::vector<std::optional<std::string>>;

class AdapterLines {
public:
    virtual ~AdapterLines() = default;

    virtual LineResult<AdapterList> listAdapters() = 0;
    // Raw 8N1 at the device's current rate. Two adapters of one description are reached by
    // opening it twice.
    virtual LineResult<std::unique_ptr<SerialLine>> open(const std::string& description) = 0;
};

// The calls whose failures the operator is shown, each under its own name.
enum class LineOperation { ListAdapters, Open, SetRate };

// The error box's text: the call's name, then what went wrong.
std::string lineErrorText(LineOperation operation, LineError error);

} // namespace darvent
