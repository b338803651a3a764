// The status block as the overview and the block status window reach it: read it, see
// and clear the new-status flag, and write simulated contacts into it so that every
// reader of the block sees them. The controller link provides it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/protocol/frames.h"

namespace darvent {

class StatusSource {
public:
    virtual ~StatusSource() = default;
    virtual const StatusBlock& statusBlock() const = 0;
    // Status data not yet drawn.
    virtual bool newStatus() const = 0;
    virtual void setNewStatus() = 0;
    virtual void clearNewStatus() = 0;
    // Replaces one byte of the block until the next accepted frame overwrites it.
    virtual void substitute(std::size_t offset, std::uint8_t value) = 0;
};

} // namespace darvent
