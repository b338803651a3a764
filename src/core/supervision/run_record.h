// The previous run remembered: when a run started, whether its scenario run was armed, and
// whether it ended in order (window closed, termination signal). A run that never wrote its
// orderly end crashed, was killed or hung until its watchdog ended it; the next start says so
// in the journal and on the status strip, and arms again if that run was armed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/local_date_time.h"

namespace darvent {

struct RunRecord {
    std::string folder; // the station folder, for whoever reads the file
    LocalDateTime started;
    bool armed = false;
    bool endedInOrder = false;
    friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// The record as text: "key=value" lines, the start as "YYYY-MM-DD HH:MM:SS".
std::string formatRunRecord(const RunRecord& record);
// Nothing when the text is not a whole record (a started time, armed and ended).
std::optional<RunRecord> parseRunRecord(std::string_view text);

// Where the record is kept: read whole, written whole or not at all.
class RunRecordStore {
public:
    virtual ~RunRecordStore() = default;
    // Nothing when there is no record yet, or it cannot be read (error says why then).
    virtual std::optional<std::string> read(std::string& error) = 0;
    virtual bool write(const std::string& bytes, std::string& error) = 0;
};

struct PreviousRun {
    bool crashed = false; // a record without its orderly end
    bool armed = false;   // and its scenario run was armed
    LocalDateTime started;
};

class RunHistory {
public:
    using Warn = std::function<void(const std::string&)>;

    // Reads the previous run's record at once. Without a store nothing is remembered.
    RunHistory(RunRecordStore* store, std::string folder, Warn warn);

    const PreviousRun& previous() const { return m_previous; }
    // This run's record: started now, not ended. `armed` is what the run is meant to be until
    // start-up has decided (a crashed armed run stays armed in the record while its
    // successor starts, so a second crash before the arming still arms the third start).
    void begin(const LocalDateTime& now, bool armed);
    void setArmed(bool armed);
    void endedInOrder();

private:
    void write();

    RunRecordStore* m_store;
    Warn m_warn;
    PreviousRun m_previous;
    RunRecord m_record;
    bool m_begun = false;
    bool m_warned = false;
};

} // namespace darvent
