// The adapters the system lists and the line each one serves. The open lines' life cycle
// (start-up, reopening, retry) stays with the adapter manager, which asks here every time it
// opens; this keeps the identities that served each line, loaded at construction and saved
// whenever a line opens on another adapter than the one remembered.
#pragma once

#include <memory>
#include <optional>

#include "core/link/adapter_lines.h"
#include "core/link/adapter_roles.h"

namespace darvent {

class AdapterDiscovery {
public:
    // Without a memory the roles are remembered for this run only.
    AdapterDiscovery(AdapterLines& lines, AdapterRoleMemory* memory);
    AdapterDiscovery(const AdapterDiscovery&) = delete;
    AdapterDiscovery& operator=(const AdapterDiscovery&) = delete;

    LineResult<AdapterList> list() { return m_lines.listAdapters(); }
    // The role table of this listing with what is remembered now.
    RoleTable roles(const AdapterList& listed) const { return assignRoles(listed, m_remembered); }
    LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) { return m_lines.open(entry); }

    // A line of this role has opened on an adapter of this identity: it is the one remembered
    // for the role from now on. An adapter without an identity changes nothing; the record is
    // written only when it changed.
    void opened(AdapterRole role, const std::string& identity);
    const RememberedRoles& remembered() const { return m_remembered; }

private:
    AdapterLines& m_lines;
    AdapterRoleMemory* m_memory;
    RememberedRoles m_remembered;
};

} // namespace darvent
