/*
 * Keeps the remembered identity of each role in step with the adapters that open.
 */
#include "core/link/adapter_discovery.h"

namespace darvent {

AdapterDiscovery::AdapterDiscovery(AdapterLines& lines, AdapterRoleMemory* memory)
    : m_lines(lines), m_memory(memory), m_remembered(memory ? memory->load() : RememberedRoles{})
{}

void AdapterDiscovery::opened(AdapterRole role, const std::string& identity)
{
    if (identity.empty() || m_remembered.of(role) == identity)
        return;
    // Changed before saving, so the full record is written and later role assignments see it even
    // without a memory.
    m_remembered.of(role) = identity;
    if (m_memory)
        m_memory->save(m_remembered);
}

} // namespace darvent
