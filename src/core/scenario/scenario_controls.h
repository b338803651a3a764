// Names and placement of every control of the scenario tables and of the hidden service
// panels, as one description the tab pages are built from (no hand-placed control lists).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/scenario/scenario_source.h"

namespace darvent {

// Stems of the table controls; a name is stem + g [+ "_" + s [+ "_" + o]] + source suffix.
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
    std::string name;
};

std::string controlName(ControlStem stem, Source source, int group, int step = 0, int alertGroup = 0);

// Every table control once: per source, per group its group controls, then per step its
// step controls followed by the eight alert-group boxes.
std::vector<ScenarioControl> scenarioControls();

// The service panels of one scenario tab (hidden at start).
struct SimulationPanelNames {
    const char* panel;        // simulation panel
    int firstCheckBox;        // CheckBoxN ... CheckBoxN+7
    int firstCaption;         // captions of the boxes: firstCaption ... firstCaption+7
    const char* applyButton;  // "Применить"
    const char* resetButton;  // "Сброс"
    const char* statusLabel;  // "Step Auto = ..."
    const char* monitorPanel; // input monitor panel
};

// Which part of the simulated inputs a simulation panel sets.
enum class SimulatedPart { Dk, KcLow, KcHigh, Mb };

struct ScenarioTabLayout {
    const char* objectName; // TabSheet3 ...
    const char* title;
    Source source;
    int firstGroup;            // the eight groups shown: firstGroup ... firstGroup+7
    const char* priorityLabel; // IndPriority_...
    SimulatedPart simulated;
    SimulationPanelNames panels;
};

const std::array<ScenarioTabLayout, 4>& scenarioTabs();

// Name of the input monitor lamp of group g of the source.
std::string monitorLampName(Source source, int group);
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
