// The housekeeping tick (every 100 ms from the first activation): command image entries 92 and 91, the
// journal view trimming, the daily journal re-creation, the diagnostic captions of the
// scenario tab and the settings-changed indicator, in that order.
#pragma once

#include <string>

#include "core/common/property.h"
#include "core/link/exchange_cycle.h"
#include "core/timing/scheduler.h"

namespace darvent {

class CommandImage;
class Journal;
class Scheduler;

// The inputs of entries 91 and 92 that other subsystems hold: the ModBus check boxes,
// answer flag and input byte, and the scenario indicators of the controller groups.
class HousekeepingInputSource {
public:
    virtual ~HousekeepingInputSource() = default;
    virtual HousekeepingInputs housekeepingInputs() const = 0;
};

// The settings-changed indicator in the header of the settings tab.
class SettingsChangedIndicator {
public:
    virtual ~SettingsChangedIndicator() = default;
    virtual void updateSettingsIndicator() = 0;
};

// Captions of the diagnostic panel Panel_StatUpravl: entries 99, 98, 97 and 101.
struct DiagnosticCaptions {
    Property<std::string> blockChoiceText{std::string("ChoiceBlok =")};
    Property<std::string> alertGroupMaskText{std::string("SetPage 0  =")};
    Property<std::string> sourceAddressText{std::string("AddrOpov  =")};
    Property<std::string> broadcastText{std::string("Broadcast  =")};
};

class HousekeepingTick {
public:
    // Claims the housekeeping timer; the station starts it at activation.
    HousekeepingTick(Scheduler& scheduler, ExchangeCycle& exchange, const CommandImage& image, Journal& journal,
                     const HousekeepingInputSource& inputs, SettingsChangedIndicator& indicator);
    HousekeepingTick(const HousekeepingTick&) = delete;
    HousekeepingTick& operator=(const HousekeepingTick&) = delete;

    void tick();
    void start() { m_timer->start(); }

    DiagnosticCaptions& captions() { return m_captions; }
    const DiagnosticCaptions& captions() const { return m_captions; }

private:
    ExchangeCycle& m_exchange;
    const CommandImage& m_image;
    Journal& m_journal;
    const HousekeepingInputSource& m_inputs;
    SettingsChangedIndicator& m_indicator;
    DiagnosticCaptions m_captions;
    TimerHandle m_timer;
};

} // namespace darvent
