// The event journal as the station sees it: one file per start and per daily re-creation,
// retention of old files, the journal view and its trimming, and the lines the journal's
// vocabulary appends.
#pragma once

#include <string_view>

#include "core/shell/clock.h"

namespace darvent {

class JournalView;

struct RecreationTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const RecreationTime&, const RecreationTime&) = default;
};

// Where journal messages go. Only the journal vocabulary (ScenarioJournal) may append.
class JournalLineSink {
public:
    virtual ~JournalLineSink() = default;

private:
    friend class ScenarioJournal;
    virtual void appendLine(std::string_view message) = 0;
};

class Journal : public JournalLineSink {
public:
    // Creates the journal folder and the file of this start.
    virtual void createForStart() = 0;
    // The moment retention is measured from; set at every activation of the main window.
    virtual void setRetentionReference(const LocalDateTime& at) = 0;
    // Retention days (1 ... 90) and the daily re-creation time, from the settings tab.
    virtual void setRetentionDays(int days) = 0;
    virtual void setRecreationTime(RecreationTime at) = 0;
    // Removes journal files older than the retention period.
    virtual void removeOld() = 0;
    // The journal's part of the housekeeping tick: another try for lines that wait for the
    // file, view trimming, then the daily re-creation.
    virtual void housekeeping() = 0;
    // Closes the journal file if one is open.
    virtual void close() = 0;
    // The lines appended since the start, as the settings tab shows them, and the warning
    // the status strip shows while the file does not take them.
    virtual const JournalView& view() const = 0;
};

} // namespace darvent
