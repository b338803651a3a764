/*
 * Generates the list of table controls and the fixed tab descriptions as plain data. The list is
 * produced by nested loops over source, group and step, so its order follows the table structure.
 */
#include "core/scenario/scenario_controls.h"

namespace darvent {

std::vector<ScenarioControl> scenarioControls()
{
    std::vector<ScenarioControl> out;
    // With 8 groups for DK, 16 for KC and 8 for MB there are 32 groups and 128 steps, hence 1024
    // alert-group boxes; the figure only avoids reallocation.
    out.reserve(32 * 4 + 8 + 128 * 4 + 1024);
    auto add = [&](ControlStem stem, Source source, int g, int s, int o) {
        out.push_back(ScenarioControl{stem, source, g, s, o});
    };
    for (Source source : kSources) {
        for (int g = 1; g <= groupCount(source); ++g) {
            add(ControlStem::InGroup, source, g, 0, 0);
            add(ControlStem::InputLamp, source, g, 0, 0);
            add(ControlStem::GroupLabel, source, g, 0, 0);
            if (source == Source::MB)
                add(ControlStem::SetNRele, source, g, 0, 0);
            for (int s = 1; s <= kStepsPerGroup; ++s) {
                add(ControlStem::Step, source, g, s, 0);
                add(ControlStem::StepLabel, source, g, s, 0);
                add(ControlStem::NMessage, source, g, s, 0);
                add(ControlStem::CountPovt, source, g, s, 0);
                for (int o = 1; o <= kAlertGroupsPerStep; ++o)
                    add(ControlStem::OutGroup, source, g, s, o);
            }
        }
    }
    return out;
}

const std::array<ScenarioTabLayout, 4>& scenarioTabs()
{
    // KC has 16 groups and a tab shows eight, so it takes two tabs, starting at groups 1 and 9.
    // The array is static, so the returned reference stays valid.
    static const std::array<ScenarioTabLayout, 4> tabs{{
        {"Сценарии от DK", Source::DK, 1, SimulatedPart::Dk, 1},
        {"Сценарии от KC (гр. 1-8)", Source::KC, 1, SimulatedPart::KcLow, 1},
        {"Сценарии от KC (гр. 9-16)", Source::KC, 9, SimulatedPart::KcHigh, 9},
        {"Сценарии от ModBus", Source::MB, 1, SimulatedPart::Mb, 1},
    }};
    return tabs;
}

std::string groupLabelText(Source source, int group)
{
    if (source == Source::MB)
        return "Активация";
    return std::to_string(group) + " контакт";
}

} // namespace darvent
