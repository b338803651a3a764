// The sending side of the controller link: the exchange tick that sends changed command
// image entries one frame at a time, the heartbeat, the controller address, the control
// reset, and the entries 91 and 92 computed from the inputs at every housekeeping tick.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/timing/scheduler.h"

namespace darvent {

class AdapterManager;
class CommandImage;
class CommandSender;
class FrameReceiver;
struct LinkView;
struct TrafficLamps;

struct HousekeepingInputs {
    bool modbusAnyInputEnabled = false;     // one of In_group1_MB ... In_group8_MB ticked
    bool modbusAnswering = false;           // the ModBus device answers
    std::uint8_t modbusInputByte = 0;       // its contact byte
    std::array<bool, 16> kcIndicatorLime{}; // IndText_group1_KC ... 16_KC drawn lime
};

class ExchangeCycle {
public:
    // Claims Timer_txd_exo and Timer_ResetSistemZB; lights the sent and repeat lamps.
    ExchangeCycle(Scheduler& scheduler, AdapterManager& adapters, CommandSender& sender, FrameReceiver& receiver,
                  CommandImage& image, LinkView& view, TrafficLamps& lamps);
    ExchangeCycle(const ExchangeCycle&) = delete;
    ExchangeCycle& operator=(const ExchangeCycle&) = delete;

    // First half of the Timer_animation tick: at most one command frame.
    void exchangeTick();
    // Timer_txd_exo: entry 96 alternates 90 / 0 while the controller adapter answers.
    void heartbeat();
    // SetAddressKC5120 changed to itemIndex (0 ... 8).
    void selectControllerAddress(int itemIndex);

    // Panel771 "Перезагрузка управления".
    void resetPressed();
    void resetReleased();
    // Timer_ResetSistemZB.
    void resetTick();
    int resetStep() const { return m_resetStep; }
    // Tick of the button release timer: Panel771 gets its face colour back.
    void restoreButtonColour();
    // The release timer is shared with other buttons: its owner lends its start.
    void setButtonReleaseStart(std::function<void()> start) { m_startButtonRelease = std::move(start); }

    // Entries 92, then 91.
    void housekeepingTick(const HousekeepingInputs& inputs);
    // Every activation of the main window: entry 91 may flip once more.
    void onActivated() { m_guard91 = false; }
    bool entry91Guard() const { return m_guard91; }

private:
    void updateContactGroups(const HousekeepingInputs& inputs);
    void updateModbusState(const HousekeepingInputs& inputs);

    AdapterManager& m_adapters;
    CommandSender& m_sender;
    FrameReceiver& m_receiver;
    CommandImage& m_image;
    LinkView& m_view;
    TrafficLamps& m_lamps;
    TimerHandle m_heartbeatTimer; // Timer_txd_exo
    TimerHandle m_resetTimer;     // Timer_ResetSistemZB
    std::function<void()> m_startButtonRelease;
    int m_resetStep = 0;
    bool m_guard91 = false;
};

} // namespace darvent
