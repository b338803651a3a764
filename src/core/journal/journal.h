// The event journal as the station's life cycle and housekeeping tick see it: one file per
// start and per daily re-creation, retention of old files, trimming of the journal view.
#pragma once

#include "core/shell/clock.h"

namespace darvent {

class Journal {
public:
    virtual ~Journal() = default;
    // Creates the journal folder and the file of this start.
    virtual void createForStart() = 0;
    // The moment retention is measured from; set at every activation of the main window.
    virtual void setRetentionReference(const LocalDateTime& at) = 0;
    // Removes journal files older than the retention period.
    virtual void removeOld() = 0;
    // The journal's part of the housekeeping tick: view trimming, then the daily re-creation.
    virtual void housekeeping() = 0;
    // Closes the journal file if one is open.
    virtual void close() = 0;
};

} // namespace darvent
