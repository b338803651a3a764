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

// Each row's comment says what the timer does, after the name of the window's timer it
// stands for.
inline constexpr std::array<TimerEntry, kStationTimerCount> kStationTimers{{
    // Timer_priem: the controller link's receive poll (and the hidden panels' keys before it)
    {StationTimer::ReceivePoll, "receive poll", 10, true},
    // Timer_animation: exchange tick of the command image, then the overview redraw
    {StationTimer::ExchangeAndRedraw, "exchange and redraw", 300, false},
    // Timer_clear_color_bt: restores pressed buttons' faces
    {StationTimer::ButtonRelease, "button release", 100, false},
    // Timer_MusicVisualiz: the player's display tick; re-armed by the animation thread
    {StationTimer::LevelMeter, "level meter", 20, false},
    // Timer_peredacha: runs nothing
    {StationTimer::TransmitSpare, "transmit spare", 300, false},
    // Timer_clear_ind_txd: controller TxD lamp back to grey
    {StationTimer::TxdLampOff, "TxD lamp off", 50, false},
    // Timer_clear_ind_rxd: controller RxD lamp back to grey, restarts the silence check
    {StationTimer::RxdLampOff, "RxD lamp off", 100, false},
    // Timer_animation_sost_bloka: refreshes the block status window
    {StationTimer::BlockStatusRefresh, "block status refresh", 100, false},
    // Timer_clear_in_buffer: the silence message after 3 s without a status frame
    {StationTimer::SilenceCheck, "silence check", 3000, false},
    // Timer1: "Передана кодограмма в KC-5120" lamp back to grey
    {StationTimer::CommandSentLampOff, "command sent lamp off", 80, false},
    // Timer2: "Принята кодограмма от KC-5120" lamp back to grey
    {StationTimer::StatusAcceptedLampOff, "status accepted lamp off", 80, false},
    // Timer3: "Подтверждение приема от KC-5120" lamp back to grey
    {StationTimer::AcknowledgedLampOff, "acknowledged lamp off", 80, false},
    // Timer4: "Повтор передачи кодограммы в KC-5120" lamp back to grey
    {StationTimer::RepeatLampOff, "repeat lamp off", 80, false},
    // Timer_scenariy: the scenario run
    {StationTimer::ScenarioStep, "scenario step", 50, false},
    // Timer_tmp: entries 91/92, journal housekeeping, captions, settings indicator
    {StationTimer::Housekeeping, "housekeeping", 100, false},
    // Timer_ResetSistemZB: the two steps of the control reset
    {StationTimer::ControlReset, "control reset", 1000, false},
    // Timer_PauseMessage: pause between repeats of a message
    {StationTimer::MessagePause, "message pause", 1000, false},
    // Timer_DelayPlay: delay before a message plays
    {StationTimer::MessageDelay, "message delay", 2000, false},
    // Looks again for the playlist's files, so the missing marks follow a share mounted late
    {StationTimer::PlaylistCheck, "playlist check", 2000, true},
    // Timer_txd_exo: heartbeat entry of the command image
    {StationTimer::Heartbeat, "heartbeat", 1000, true},
    // Timer_rxd_MB: reads the ModBus device's answer
    {StationTimer::ModbusReceive, "ModBus receive", 200, false},
    // Timer_txd_MB: writes the ModBus request
    {StationTimer::ModbusRequest, "ModBus request", 300, false},
    // Timer_clear_ind_txd_mb: ModBus TxD lamp back to grey
    {StationTimer::ModbusTxdLampOff, "ModBus TxD lamp off", 200, false},
    // Timer_clear_ind_rxd_mb: ModBus RxD lamp back to grey
    {StationTimer::ModbusRxdLampOff, "ModBus RxD lamp off", 200, false},
    // Pause before the adapters are reopened; created when first claimed
    {StationTimer::Reconnect, "reconnect", 300, false, false},
    // A lost or unopened adapter tried again while it stays closed; created when first claimed
    {StationTimer::AdapterRetry, "adapter retry", 2000, false, false},
    // The next step of a settings load or save; created when first claimed
    {StationTimer::SettingsStep, "settings step", 0, false, false},
    // The "still alive" message to a service manager that watches the station, at half the
    // period it asks for (5 s of its 10 s); created when first claimed, and only then
    {StationTimer::Watchdog, "watchdog", 5000, false, false},
}};

constexpr const TimerEntry& timerEntry(StationTimer id) { return kStationTimers[static_cast<std::size_t>(id)]; }

} // namespace darvent
