// The scenario tables as the operator edits them: one group of four steps per input of each
// alert source, with the lamps and labels the run paints on them. The run works on its own
// copies of the enabled and armed boxes (ScenarioEngine), not on these controls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/scenario/scenario_source.h"

namespace darvent {

struct ScenarioStepControls {
    Property<bool> armed{false};                                   // Step g_s
    Property<Rgb> labelColor{colors::kWhite};                      // IndStep g_s, caption "s"
    Property<int> message{-1};                                     // N_Message: selected index, -1 = none
    Property<int> repeatIndex{0};                                  // CountPovt: item index of "1" ... "5"
    std::array<Property<bool>, kAlertGroupsPerStep> alertGroups{}; // Out_group g_s_1 ... 8

    // Box o ticked -> bit o-1: the alert-group mask of command-image entry 98.
    std::uint8_t alertMask() const;
};

struct ScenarioGroupControls {
    Property<bool> enabled{false};            // In_group
    Property<Rgb> inputLamp{colors::kGrey};   // Ind_InGroup
    Property<Rgb> labelColor{colors::kWhite}; // IndText_group
    std::string labelText;                    // "g контакт" / "Активация"
    Property<std::string> relayNumber;        // Set_N_Rele_step g (ModBus only)
    Property<bool> relayEnabled{true};
    std::array<ScenarioStepControls, kStepsPerGroup> steps{};

    ScenarioStepControls& step(int s) { return steps.at(static_cast<std::size_t>(s - 1)); }
    const ScenarioStepControls& step(int s) const { return steps.at(static_cast<std::size_t>(s - 1)); }
};

class ScenarioTable {
public:
    explicit ScenarioTable(Source source);
    ScenarioTable(const ScenarioTable&) = delete;
    ScenarioTable& operator=(const ScenarioTable&) = delete;

    Source source() const { return m_source; }
    int groups() const { return groupCount(m_source); }
    // g = 1 ... groups().
    ScenarioGroupControls& group(int g) { return m_groups.at(static_cast<std::size_t>(g - 1)); }
    const ScenarioGroupControls& group(int g) const { return m_groups.at(static_cast<std::size_t>(g - 1)); }

private:
    Source m_source;
    std::array<ScenarioGroupControls, kMaxGroups> m_groups{};
};

class ScenarioTables {
public:
    ScenarioTables();
    ScenarioTables(const ScenarioTables&) = delete;
    ScenarioTables& operator=(const ScenarioTables&) = delete;

    ScenarioTable& table(Source source) { return *m_tables[static_cast<std::size_t>(sourceIndex(source))]; }
    const ScenarioTable& table(Source source) const { return *m_tables[static_cast<std::size_t>(sourceIndex(source))]; }

    // In_group g _MB clicked: the relay number edit follows the box.
    void modbusGroupClicked(int g);

    // The 32 group panels share one state: disabled and dark grey during a run.
    Property<bool> panelsEnabled{true};
    Property<Rgb> panelColor{colors::kBlack};

    // Every message selector lists the playlist numbers "1" ... messageCount.
    Property<int> messageCount{0};
    // The playlist changed length: every selector lists 1 ... n again; a selection past
    // the new end is lost (removing an entry drops the selectors' last item).
    void setMessageCount(int n);
    // Per playlist number 1 ... n: its file was not there when last looked for. The number
    // stays listed and chosen; the selectors draw it as missing.
    Property<std::vector<bool>> messageMissing;
    void setMessageMissing(const std::vector<bool>& missing) { messageMissing.set(missing); }

    // IndText_group1_KC ... 16_KC drawn lime: the housekeeping tick reads them for entry 92.
    std::array<bool, 16> kcLabelsLit() const;
    // One of In_group1_MB ... In_group8_MB ticked: the housekeeping tick's entry 91.
    bool anyModbusGroupEnabled() const;

    void forEachStep(const std::function<void(Source, int g, int s, ScenarioStepControls&)>& visit);

private:
    std::array<std::unique_ptr<ScenarioTable>, 3> m_tables;
};

} // namespace darvent
