// The USB-to-RS-485 adapters the system has: listed with their descriptions and identities and
// opened one at a time as a serial line; and the operator's text for an adapter call that
// failed.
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

// One adapter as the system lists it.
struct AdapterEntry {
    // An adapter that has only just arrived may be counted before it can tell its
    // description; it stays empty until it can.
    std::optional<std::string> description;
    // What tells this adapter from every other across starts, replugs and other USB ports as
    // far as the system can: empty when it tells nothing.
    std::string identity;
    bool operator==(const AdapterEntry&) const = default;
};

// The adapters present, in kernel order (the order that decides the roles of adapters not
// remembered).
using AdapterList = std::vector<AdapterEntry>;

class AdapterLines {
public:
    virtual ~AdapterLines() = default;

    virtual LineResult<AdapterList> listAdapters() = 0;
    // Raw 8N1 at the device's current rate. An entry with an identity opens exactly that
    // adapter; one without opens the first adapter of its description not yet open, so two
    // adapters of one description are reached by opening it twice.
    virtual LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) = 0;
};

// The calls whose failures the operator is shown, each under its own name.
enum class LineOperation { ListAdapters, Open, SetRate };

// The error box's text: the call's name, then what went wrong.
std::string lineErrorText(LineOperation operation, LineError error);

} // namespace darvent
