// The station's timers: every name, interval and enabled-at-creation state. Subsystems
// attach their handlers to these timers by name.
#pragma once

#include <array>
#include <string_view>

#include "core/timing/scheduler.h"

namespace darvent {

struct TimerEntry {
    std::string_view name;
    int intervalMs;
    bool enabledAtCreation;
};

inline constexpr std::array<TimerEntry, 23> kStationTimers{{
    {"Timer_priem", 10, true},                  // receive poll of the controller link
    {"Timer_animation", 300, false},            // exchange tick, then the overview redraw
    {"Timer_clear_color_bt", 100, false},       // restores pressed console button colours
    {"Timer_MusicVisualiz", 20, false},         // level meter; re-armed by AnimationThread
    {"Timer_peredacha", 300, false},            // no action
    {"Timer_clear_ind_txd", 50, false},         // TxD lamp back to grey
    {"Timer_clear_ind_rxd", 100, false},        // RxD lamp back to grey, restarts the silence check
    {"Timer_animation_sost_bloka", 100, false}, // block status window refresh
    {"Timer_clear_in_buffer", 3000, false},     // silence check of the controller link
    {"Timer1", 80, false},                      // IndKont4 back to grey
    {"Timer2", 80, false},                      // IndKont3 back to grey
    {"Timer3", 80, false},                      // IndKont5 back to grey
    {"Timer4", 80, false},                      // IndKont6 back to grey
    {"Timer_scenariy", 50, false},              // scenario execution
    {"Timer_tmp", 100, false},                  // housekeeping
    {"Timer_ResetSistemZB", 1000, false},       // the two steps of the control reset
    {"Timer_PauseMessage", 1000, false},        // pause between repeats: SetPauseMessage x 1000
    {"Timer_DelayPlay", 2000, false},           // delay before playback: SetDelayPlay x 1000
    {"Timer_txd_exo", 1000, true},              // heartbeat entry of the command image
    {"Timer_rxd_MB", 200, false},               // ModBus reception
    {"Timer_txd_MB", 300, false},               // ModBus request
    {"Timer_clear_ind_txd_mb", 200, false},     // ModBus TxD lamp
    {"Timer_clear_ind_rxd_mb", 200, false},     // ModBus RxD lamp
}};

// Adds every station timer to the scheduler, without handlers.
inline void createStationTimers(Scheduler& scheduler)
{
    for (const auto& entry : kStationTimers)
        scheduler.add(std::string(entry.name), entry.intervalMs, entry.enabledAtCreation);
}

} // namespace darvent
