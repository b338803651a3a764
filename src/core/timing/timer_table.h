// What every station timer promises: its period and whether it runs from the moment the
// timers are created. The order is the order timers due at the same moment fire in.
#pragma once

#include <array>

#include "core/timing/timer_id.h"

namespace darvent {

struct TimerEntry {
    StationTimer id;
    const char* label; // for diagnostics only
    int intervalMs;
    bool enabledAtCreation;
    // Created with the others, or only when its user first claims it.
    bool createdAtStart = true;
};

// The window's timers each row stands for are named in the comments.
inline constexpr std::array<TimerEntry, kStationTimerCount> kStationTimers{{
    {StationTimer::ReceivePoll, "receive poll", 10, true},                    // Timer_priem
    {StationTimer::ExchangeAndRedraw, "exchange and redraw", 300, false},     // Timer_animation
    {StationTimer::ButtonRelease, "button release", 100, false},              // Timer_clear_color_bt
    {StationTimer::LevelMeter, "level meter", 20, false},                     // Timer_MusicVisualiz
    {StationTimer::TransmitSpare, "transmit spare", 300, false},              // Timer_peredacha
    {StationTimer::TxdLampOff, "TxD lamp off", 50, false},                    // Timer_clear_ind_txd
    {StationTimer::RxdLampOff, "RxD lamp off", 100, false},                   // Timer_clear_ind_rxd
    {StationTimer::BlockStatusRefresh, "block status refresh", 100, false},   // Timer_animation_sost_bloka
    {StationTimer::SilenceCheck, "silence check", 3000, false},               // Timer_clear_in_buffer
    {StationTimer::CommandSentLampOff, "command sent lamp off", 80, false},   // Timer1
    {StationTimer::StatusAcceptedLampOff, "status accepted lamp off", 80, false}, // Timer2
    {StationTimer::AcknowledgedLampOff, "acknowledged lamp off", 80, false},  // Timer3
    {StationTimer::RepeatLampOff, "repeat lamp off", 80, false},              // Timer4
    {StationTimer::ScenarioStep, "scenario step", 50, false},                 // Timer_scenariy
    {StationTimer::Housekeeping, "housekeeping", 100, false},                 // Timer_tmp
    {StationTimer::ControlReset, "control reset", 1000, false},               // Timer_ResetSistemZB
    {StationTimer::MessagePause, "message pause", 1000, false},               // Timer_PauseMessage
    {StationTimer::MessageDelay, "message delay", 2000, false},               // Timer_DelayPlay
    {StationTimer::Heartbeat, "heartbeat", 1000, true},                       // Timer_txd_exo
    {StationTimer::ModbusReceive, "ModBus receive", 200, false},              // Timer_rxd_MB
    {StationTimer::ModbusRequest, "ModBus request", 300, false},              // Timer_txd_MB
    {StationTimer::ModbusTxdLampOff, "ModBus TxD lamp off", 200, false},      // Timer_clear_ind_txd_mb
    {StationTimer::ModbusRxdLampOff, "ModBus RxD lamp off", 200, false},      // Timer_clear_ind_rxd_mb
    {StationTimer::Reconnect, "reconnect", 300, false, false},
    {StationTimer::SettingsStep, "settings step", 0, false, false},
}};

constexpr const TimerEntry& timerEntry(StationTimer id) { return kStationTimers[static_cast<std::size_t>(id)]; }

} // namespace darvent
