// The station's timers, named by what they do. A station timer is known by this key only:
// the table in timer_table.h gives each its period and whether it runs from the start, and
// exactly one user claims it.
#pragma once

#include <cstddef>

namespace darvent {

enum class StationTimer : unsigned char {
    ReceivePoll,            // the controller link's receive poll (and the hidden panels' keys before it)
    ExchangeAndRedraw,      // exchange tick of the command image, then the overview redraw
    ButtonRelease,          // restores pressed buttons' faces
    LevelMeter,             // the player's display tick; re-armed by the animation thread
    TransmitSpare,          // runs nothing
    TxdLampOff,             // controller TxD lamp back to grey
    RxdLampOff,             // controller RxD lamp back to grey, restarts the silence check
    BlockStatusRefresh,     // block status window
    SilenceCheck,           // no status frame for 3 s: the silence message
    CommandSentLampOff,     // "Передана кодограмма в KC-5120" lamp back to grey
    StatusAcceptedLampOff,  // "Принята кодограмма от KC-5120" lamp back to grey
    AcknowledgedLampOff,    // "Подтверждение приема от KC-5120" lamp back to grey
    RepeatLampOff,          // "Повтор передачи кодограммы в KC-5120" lamp back to grey
    ScenarioStep,           // the scenario run
    Housekeeping,           // entries 91/92, journal housekeeping, captions, settings indicator
    ControlReset,           // the two steps of the control reset
    MessagePause,           // pause between repeats of a message
    MessageDelay,           // delay before a message plays
    Heartbeat,              // heartbeat entry of the command image
    ModbusReceive,          // reads the ModBus device's answer
    ModbusRequest,          // writes the ModBus request
    ModbusTxdLampOff,       // ModBus TxD lamp back to grey
    ModbusRxdLampOff,       // ModBus RxD lamp back to grey
    Reconnect,              // pause before the adapters are reopened; created when first claimed
    SettingsStep,           // the next step of a settings load or save; created when first claimed
};

inline constexpr std::size_t kStationTimerCount = static_cast<std::size_t>(StationTimer::SettingsStep) + 1;

} // namespace darvent
