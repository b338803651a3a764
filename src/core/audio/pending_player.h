// The player the station runs with until audio output exists: output always starts and
// nothing plays. Listed under Pending in docs/architecture.md.
#pragma once

#include "core/audio/player.h"

namespace darvent {

class PendingPlayer final : public Player {
public:
    bool initOutput(std::string& error) override
    {
        error.clear();
        return true;
    }
    void release() override {}
};

} // namespace darvent
