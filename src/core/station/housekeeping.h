// The housekeeping tick (Timer_tmp, 100 ms), in its fixed order: command entries 92 and 91
// from the contact-group and ModBus inputs, the journal's view trimming and re-creation,
// then the later steps (diagnostic captions, the unsaved-settings indicator).
#pragma once

#include <functional>
#include <vector>

#include "core/link/exchange_cycle.h"

namespace darvent {

class ControllerLink;
class Journal;
class Scheduler;

class Housekeeping {
public:
    using InputSource = std::function<HousekeepingInputs()>;
    using Step = std::function<void()>;

    // Attaches the handler of Timer_tmp.
    Housekeeping(Scheduler& scheduler, ControllerLink& link, Journal& journal);
    Housekeeping(const Housekeeping&) = delete;
    Housekeeping& operator=(const Housekeeping&) = delete;

    // The ModBus line and the scenario indicators of the controller groups supply the
    // inputs of entries 92 and 91; without a source no input is enabled or lit.
    void setInputSource(InputSource source) { m_inputs = std::move(source); }
    // Steps after the journal's, run in the order added: the diagnostic captions of the
    // hidden panel, then the settings tab's indicator.
    void addStep(Step step) { m_steps.push_back(std::move(step)); }

private:
    void tick();

    ControllerLink& m_link;
    Journal& m_journal;
    InputSource m_inputs;
    std::vector<Step> m_steps;
};

} // namespace darvent
