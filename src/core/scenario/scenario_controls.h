// What every control of the scenario tables does and where the scenario tabs place it, as one
// description the tab pages are built from (no hand-placed control lists). The window's
// control names are given to these roles by the ui (scenario_object_names).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/scenario/scenario_source.h"

namespace darvent {

// Roles of the table controls, each with the stem of its window control name.
enum class ControlStem {
    InGroup,    // In_group: group enabled (check box)
    InputLamp,  // Ind_InGroup: input lamp
    GroupLabel, // IndText_group: group label
    SetNRele,   // Set_N_Rele_step: relay number edit, ModBus only, without suffix
    Step,       // Step: step armed (check box)
    StepLabel,  // IndStep: step label
    NMessage,   // N_Message: message selector
    CountPovt,  // CountPovt: repeat count
    OutGroup,   // Out_group: alert-group box
};

struct ScenarioControl {
    ControlStem stem;
    Source source;
    int group;      // 1 ... 8 (KC 16)
    int step;       // 1 ... 4, 0 for group controls
    int alertGroup; // 1 ... 8, 0 unless an alert-group box
    friend bool operator==(const ScenarioControl&, const ScenarioControl&) = default;
    friend auto operator<=>(const ScenarioControl&, const ScenarioControl&) = default;
};

// Every table control once: per source, per group its group controls, then per step its
// step controls followed by the eight alert-group boxes.
std::vector<ScenarioControl> scenarioControls();

// Which part of the simulated inputs a simulation panel sets.
enum class SimulatedPart { Dk, KcLow, KcHigh, Mb };

// One scenario tab: the source whose groups it shows, the part of the simulated inputs its
// hidden simulation panel sets, and the captions of that panel's eight boxes.
struct ScenarioTabLayout {
    const char* title;
    Source source;
    int firstGroup; // the eight groups shown: firstGroup ... firstGroup+7
    SimulatedPart simulated;
    int firstSimulationCaption; // captions of the simulation boxes: first ... first+7
};

// The tabs in the order the window shows them.
const std::array<ScenarioTabLayout, 4>& scenarioTabs();

// Caption of the group label: "3 контакт" for DK and KC, "Активация" for ModBus.
std::string groupLabelText(Source source, int group);

// Geometry of the scenario tabs, in pixels.
namespace scenario_layout {
inline constexpr int kPriorityLeft = 8;
inline constexpr int kPriorityTop = 65;
// The ModBus poll's lamps on the ModBus tab, in the caption row at the right.
inline constexpr int kModbusLampsLeft = 1050;
inline constexpr int kPanelWidth = 630;
inline constexpr int kPanelHeight = 132;
inline constexpr std::array<int, 2> kPanelLefts{5, 639};
inline constexpr std::array<int, 4> kPanelTops{87, 226, 365, 503};
inline constexpr int kHeaderTop = 2;
inline constexpr std::array<int, 4> kStepTops{24, 52, 80, 108};
inline constexpr int kMessageWidth = 75;
inline constexpr int kRepeatWidth = 84;
inline constexpr int kAlertBoxPitch = 30;
// Service panels at the top of each tab.
inline constexpr int kServicePanelWidth = 315;
inline constexpr int kServicePanelHeight = 40;
inline constexpr int kServicePanelTop = 4;
inline constexpr int kSimulationPanelLeft = 639;
inline constexpr int kMonitorPanelLeft = 324;
inline constexpr int kStatUpravlLeft = 954;
inline constexpr int kSimulationBoxPitch = 36;
// The panel of group index i (0 ... 7) on its tab: the left column first.
constexpr int panelLeft(int i) { return kPanelLefts[static_cast<std::size_t>(i / 4)]; }
constexpr int panelTop(int i) { return kPanelTops[static_cast<std::size_t>(i % 4)]; }
} // namespace scenario_layout

} // namespace darvent
