// The housekeeping tick (Timer_tmp, 100 ms) the station runs until the journal's
// Housekeeping is handed its event journal, inputs and indicator: command entries 92 and 91
// with no input enabled or lit, then the journal's part.
#pragma once

namespace darvent {

class ControllerLink;
class Journal;
class Scheduler;

class PendingHousekeeping {
public:
    // Attaches the handler of Timer_tmp.
    PendingHousekeeping(Scheduler& scheduler, ControllerLink& link, Journal& journal);
    PendingHousekeeping(const PendingHousekeeping&) = delete;
    PendingHousekeeping& operator=(const PendingHousekeeping&) = delete;

private:
    void tick();

    ControllerLink& m_link;
    Journal& m_journal;
};

} // namespace darvent
