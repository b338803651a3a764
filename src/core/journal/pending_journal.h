// The journal the station runs with until journal files exist: it writes nothing. Listed under Pending in docs/architecture.md.
#pragma once

#include "core/journal/journal.h"

namespace darvent {

class PendingJournal final : public Journal {
public:
    void createForStart() override {}
    void setRetentionReference(const LocalDateTime&) override {}
    void removeOld() override {}
    void housekeeping() override {}
    void close() override {}
};

} // namespace darvent
