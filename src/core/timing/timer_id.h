// The station's timers, named by what they do. A station timer is known by this key only:
// the table in timer_table.h describes each, gives its period and whether it runs from the
// start, and exactly one user claims it.
#pragma once

#include <cstddef>

namespace darvent {

enum class StationTimer : unsigned char {
    ReceivePoll,
    ExchangeAndRedraw,
    ButtonRelease,
    LevelMeter,
    TransmitSpare,
    TxdLampOff,
    RxdLampOff,
    BlockStatusRefresh,
    SilenceCheck,
    CommandSentLampOff,
    StatusAcceptedLampOff,
    AcknowledgedLampOff,
    RepeatLampOff,
    ScenarioStep,
    Housekeeping,
    ControlReset,
    MessagePause,
    MessageDelay,
    PlaylistCheck,
    Heartbeat,
    ModbusReceive,
    ModbusRequest,
    ModbusTxdLampOff,
    ModbusRxdLampOff,
    Reconnect,
    AdapterRetry,
    SettingsStep,
    Watchdog,
};

inline constexpr std::size_t kStationTimerCount = static_cast<std::size_t>(StationTimer::Watchdog) + 1;

} // namespace darvent
