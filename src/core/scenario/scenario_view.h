// What the operator sees of the scenario run outside the tables: the console selection,
// the priority choice, the start/stop and pause buttons, the priority captions of the
// tabs, the source lamps and the tab images.
#pragma once

#include <array>
#include <string>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/scenario/scenario_priority.h"
#include "core/scenario/scenario_source.h"

namespace darvent {

namespace scenario_texts {
inline constexpr const char* kStart = "Запустить сценарий";
inline constexpr const char* kStop = "Остановить сценарий";
inline constexpr const char* kPause = "Приостановить сценарий";
inline constexpr const char* kResume = "Продолжить сценарий";
inline constexpr const char* kOff = "откл";
} // namespace scenario_texts

namespace scenario_colors {
inline constexpr Rgb kTeal{0, 85, 85};    // start button ready, pause button while paused
inline constexpr Rgb kRunning{100, 0, 0}; // buttons of a running scenario
inline constexpr Rgb kPanelRunning{79, 79, 79};
} // namespace scenario_colors

// SourceOpov items: "откл", then the paging consoles DK-5230 at bus addresses 1 ... 9.
inline constexpr std::array<const char*, 10> kAlertSourceItems{
    "откл",           "DK-5230 адр. 1", "DK-5230 адр. 2", "DK-5230 адр. 3", "DK-5230 адр. 4",
    "DK-5230 адр. 5", "DK-5230 адр. 6", "DK-5230 адр. 7", "DK-5230 адр. 8", "DK-5230 адр. 9"};

// A panel used as a button: caption, face colour, enabled and shown.
struct ButtonFace {
    std::string caption;
    Rgb color;
    bool enabled = true;
    bool visible = true;
    friend bool operator==(const ButtonFace&, const ButtonFace&) = default;
};

// Scenario tab images: 0 while a run is active, 4 after a stop.
inline constexpr int kTabImageRunning = 0;
inline constexpr int kTabImageStopped = 4;

// Whether the scenario run is armed: stopped, running, or running but paused.
enum class RunState { Stopped, Running, Paused };

struct ScenarioView {
    // SourceOpov: -1 = nothing selected yet (text red), 0 = "откл", 1 ... 9 = console address.
    Property<int> alertSourceIndex{-1};
    Property<Rgb> alertSourceTextColor{colors::kRed};
    Property<bool> alertSourceEnabled{true};

    // SetPriorityScenaryi: item index 0 ... 5.
    Property<int> priorityIndex{0};
    Property<bool> priorityEnabled{true};

    // SetAddressKC5120 is locked while a run is active and not paused.
    Property<bool> controllerAddressEnabled{true};

    Property<ButtonFace> startStopScen{ButtonFace{scenario_texts::kStart, scenario_colors::kTeal, true, true}};
    Property<ButtonFace> pauseScen{ButtonFace{scenario_texts::kPause, scenario_colors::kRunning, true, false}};

    // IndPriority_DK, IndPriority_KC1_8 and IndPriority_KC9_16 (same text), IndPriority_MB.
    std::array<Property<std::string>, 3> priorityCaption{Property<std::string>{kPriorityCaptionStem},
                                                         Property<std::string>{kPriorityCaptionStem},
                                                         Property<std::string>{kPriorityCaptionStem}};
    // ind_work_dk, ind_work_kc, ind_work_mb.
    std::array<Property<Rgb>, 3> sourceLamp{Property<Rgb>{colors::kGrey}, Property<Rgb>{colors::kGrey},
                                            Property<Rgb>{colors::kGrey}};
    Property<RunState> runState{RunState::Stopped};
    // Image of the four scenario tab headers.
    Property<int> tabImage{kTabImageStopped};

    Property<std::string>& priorityCaptionOf(Source s)
    {
        return priorityCaption[static_cast<std::size_t>(sourceIndex(s))];
    }
    Property<Rgb>& sourceLampOf(Source s) { return sourceLamp[static_cast<std::size_t>(sourceIndex(s))]; }
};

} // namespace darvent
