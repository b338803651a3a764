// The event journal: one file per start and per daily re-creation under "Logs Recording",
// retention of old files, and the housekeeping work of the journal. The file handling is
// still to come; the station already calls it at the right points of its life cycle.
#pragma once

#include "core/shell/clock.h"

namespace darvent {

class Journal {
public:
    // Creates the journal folder and the file of this start.
    void createForStart() {}
    // The moment retention is measured from; set at every activation of the main window.
    void setRetentionReference(const LocalDateTime& at) { m_retentionReference = at; }
    const LocalDateTime& retentionReference() const { return m_retentionReference; }
    // Removes journal files older than the retention period.
    void removeOld() {}
    // Daily re-creation and trimming of the journal view (housekeeping tick).
    void housekeeping() {}
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }

private:
    LocalDateTime m_retentionReference;
    bool m_open = false;
};

} // namespace darvent
