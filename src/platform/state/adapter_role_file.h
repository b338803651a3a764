// The adapters' roles kept in the file "adapters" of the station's state folder, as
// "controller=<identity>" / "modbus=<identity>" lines. A folder that cannot be made or written
// costs the memory only: the failure is told once on the warning sink (standard error by
// default) and the station runs on.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/link/adapter_roles.h"

namespace darvent {

class AdapterRoleFile final : public AdapterRoleMemory {
public:
    static constexpr const char* kFileName = "adapters";
    // A record is a few hundred bytes; anything much larger is not one.
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    using Warn = std::function<void(const std::string&)>;

    // The state folder is made at the first save, not before.
    explicit AdapterRoleFile(std::string stateFolder, Warn warn = {});

    const std::string& path() const { return m_path; }

    // Nothing remembered when the file is missing; one that cannot be read is told (a state
    // folder that is missing or blocked is left to the first save to tell).
    RememberedRoles load() override;
    void save(const RememberedRoles& roles) override;

    // The record, without telling anything: none when it is missing (error stays empty) or
    // cannot be read (error says why).
    std::optional<RememberedRoles> read(std::string& error) const;

private:
    void warn(const std::string& text);

    std::string m_folder;
    std::string m_path;
    Warn m_warn;
    // A failure has been told and nothing has been written since: the next failures are quiet.
    bool m_failing = false;
};

} // namespace darvent
