// The adapters' roles kept in memory: what a test stores is what the link loads, and every
// save is recorded.
#pragma once

#include <vector>

#include "core/link/adapter_roles.h"

namespace darvent {

class FakeAdapterRoleMemory final : public AdapterRoleMemory {
public:
    RememberedRoles stored;
    std::vector<RememberedRoles> saves;
    int loads = 0;

    RememberedRoles load() override
    {
        ++loads;
        return stored;
    }
    void save(const RememberedRoles& roles) override
    {
        saves.push_back(roles);
        stored = roles;
    }
};

} // namespace darvent
