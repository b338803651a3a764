// The station's timers: every name, interval and enabled-at-creation state. Subsystems
// attach their handlers to these timers by name.
#pragma once

#include <array>

#include "core/timing/scheduler.h"

namespace darvent {

namespace timers {
inline constexpr TimerId Timer_priem{"Timer_priem"};
inline constexpr TimerId Timer_animation{"Timer_animation"};
inline constexpr TimerId Timer_clear_color_bt{"Timer_clear_color_bt"};
inline constexpr TimerId Timer_MusicVisualiz{"Timer_MusicVisualiz"};
inline constexpr TimerId Timer_peredacha{"Timer_peredacha"};
inline constexpr TimerId Timer_clear_ind_txd{"Timer_clear_ind_txd"};
inline constexpr TimerId Timer_clear_ind_rxd{"Timer_clear_ind_rxd"};
inline constexpr TimerId Timer_animation_sost_bloka{"Timer_animation_sost_bloka"};
inline constexpr TimerId Timer_clear_in_buffer{"Timer_clear_in_buffer"};
inline constexpr TimerId Timer1{"Timer1"};
inline constexpr TimerId Timer2{"Timer2"};
inline constexpr TimerId Timer3{"Timer3"};
inline constexpr TimerId Timer4{"Timer4"};
inline constexpr TimerId Timer_scenariy{"Timer_scenariy"};
inline constexpr TimerId Timer_tmp{"Timer_tmp"};
inline constexpr TimerId Timer_ResetSistemZB{"Timer_ResetSistemZB"};
inline constexpr TimerId Timer_PauseMessage{"Timer_PauseMessage"};
inline constexpr TimerId Timer_DelayPlay{"Timer_DelayPlay"};
inline constexpr TimerId Timer_txd_exo{"Timer_txd_exo"};
inline constexpr TimerId Timer_rxd_MB{"Timer_rxd_MB"};
inline constexpr TimerId Timer_txd_MB{"Timer_txd_MB"};
inline constexpr TimerId Timer_clear_ind_txd_mb{"Timer_clear_ind_txd_mb"};
inline constexpr TimerId Timer_clear_ind_rxd_mb{"Timer_clear_ind_rxd_mb"};
// Added by the adapter manager: the pause before adapters are reopened.
inline constexpr TimerId Timer_reconnect{"Timer_reconnect"};
// Added by the settings file: the next step of a settings load or save.
inline constexpr TimerId Timer_settings{"Timer_settings"};
} // namespace timers

struct TimerEntry {
    TimerId name;
    int intervalMs;
    bool enabledAtCreation;
};

inline constexpr std::array<TimerEntry, 23> kStationTimers{{
    {timers::Timer_priem, 10, true},                  // receive poll of the controller link
    {timers::Timer_animation, 300, false},            // exchange tick, then the overview redraw
    {timers::Timer_clear_color_bt, 100, false},       // restores pressed console button colours
    {timers::Timer_MusicVisualiz, 20, false},         // level meter; re-armed by AnimationThread
    {timers::Timer_peredacha, 300, false},            // no action
    {timers::Timer_clear_ind_txd, 50, false},         // TxD lamp back to grey
    {timers::Timer_clear_ind_rxd, 100, false},        // RxD lamp back to grey, restarts the silence check
    {timers::Timer_animation_sost_bloka, 100, false}, // block status window refresh
    {timers::Timer_clear_in_buffer, 3000, false},     // silence check of the controller link
    {timers::Timer1, 80, false},                      // IndKont4 back to grey
    {timers::Timer2, 80, false},                      // IndKont3 back to grey
    {timers::Timer3, 80, false},                      // IndKont5 back to grey
    {timers::Timer4, 80, false},                      // IndKont6 back to grey
    {timers::Timer_scenariy, 50, false},              // scenario execution
    {timers::Timer_tmp, 100, false},                  // housekeeping
    {timers::Timer_ResetSistemZB, 1000, false},       // the two steps of the control reset
    {timers::Timer_PauseMessage, 1000, false},        // pause between repeats: SetPauseMessage x 1000
    {timers::Timer_DelayPlay, 2000, false},           // delay before playback: SetDelayPlay x 1000
    {timers::Timer_txd_exo, 1000, true},              // heartbeat entry of the command image
    {timers::Timer_rxd_MB, 200, false},               // ModBus reception
    {timers::Timer_txd_MB, 300, false},               // ModBus request
    {timers::Timer_clear_ind_txd_mb, 200, false},     // ModBus TxD lamp
    {timers::Timer_clear_ind_rxd_mb, 200, false},     // ModBus RxD lamp
}};

// Adds every station timer to the scheduler, without handlers.
inline void createStationTimers(Scheduler& scheduler)
{
    for (const auto& entry : kStationTimers)
        scheduler.add(entry.name, entry.intervalMs, entry.enabledAtCreation);
}

} // namespace darvent
