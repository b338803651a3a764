// Which adapter serves which line. Kernel numbering of USB serial devices changes between
// starts and replugs, so each adapter is known by an identity that does not (its serial
// number, else the USB port it sits in), and the identities that served each line are
// remembered beside the station's other state. The role table decides from the listing and
// the remembered identities; it is a plain function so that --check and the link agree.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/link/adapter_lines.h"

namespace darvent {

// The two adapters by what they carry.
enum class AdapterRole : std::size_t { Controller = 0, Modbus = 1 };
inline constexpr std::array<AdapterRole, 2> kAdapterRoles{AdapterRole::Controller, AdapterRole::Modbus};

// The identities that last served each line; empty: none known.
struct RememberedRoles {
    std::string controller;
    std::string modbus;

    const std::string& of(AdapterRole role) const { return role == AdapterRole::Controller ? controller : modbus; }
    std::string& of(AdapterRole role) { return role == AdapterRole::Controller ? controller : modbus; }
    bool empty() const { return controller.empty() && modbus.empty(); }
    bool operator==(const RememberedRoles&) const = default;
};

// Where the remembered roles are kept between runs. A store that cannot be written costs only
// the memory: the station runs on.
class AdapterRoleMemory {
public:
    virtual ~AdapterRoleMemory() = default;
    // Nothing remembered when there is no record or it cannot be read.
    virtual RememberedRoles load() = 0;
    virtual void save(const RememberedRoles& roles) = 0;
};

// Why an adapter has a role, or why a role has none.
enum class RoleReason {
    Remembered, // its identity served this line before
    ByOrder,    // not remembered: the first free role in kernel order
    Nothing,    // no adapter is left for this role
};

struct RoleAssignment {
    std::optional<std::size_t> index; // into the listing; none with RoleReason::Nothing
    RoleReason reason = RoleReason::Nothing;
    bool operator==(const RoleAssignment&) const = default;
};

struct RoleTable {
    RoleAssignment controller;
    RoleAssignment modbus;

    const RoleAssignment& of(AdapterRole role) const { return role == AdapterRole::Controller ? controller : modbus; }
    RoleAssignment& of(AdapterRole role) { return role == AdapterRole::Controller ? controller : modbus; }
    bool operator==(const RoleTable&) const = default;
};

// A listed adapter whose identity is remembered for a role keeps that role wherever the kernel
// puts it. Every other adapter, in listing order, takes the first role still free (controller
// before ModBus); a role whose remembered adapter is missing is free. So with nothing
// remembered the first adapter is the controller line and the second the ModBus line, and a
// remembered adapter never moves to the other role because its partner is missing.
RoleTable assignRoles(const AdapterList& listed, const RememberedRoles& remembered);

// The record as text: "controller=<identity>" and "modbus=<identity>" lines. A backslash and
// every control byte of an identity are written as "\xNN", so an identity of any bytes stays on
// its line.
std::string formatRememberedRoles(const RememberedRoles& roles);
// Unknown lines, and a line whose escapes are broken, are passed over.
RememberedRoles parseRememberedRoles(std::string_view text);

} // namespace darvent
