#include "core/scenario/scenario_controls.h"

namespace darvent {

namespace {

const char* stemText(ControlStem stem)
{
    switch (stem) {
    case ControlStem::InGroup:
        return "In_group";
    case ControlStem::InputLamp:
        return "Ind_InGroup";
    case ControlStem::GroupLabel:
        return "IndText_group";
    case ControlStem::SetNRele:
        return "Set_N_Rele_step";
    case ControlStem::Step:
        return "Step";
    case ControlStem::StepLabel:
        return "IndStep";
    case ControlStem::NMessage:
        return "N_Message";
    case ControlStem::CountPovt:
        return "CountPovt";
    case ControlStem::OutGroup:
        return "Out_group";
    }
    return "";
}

} // namespace

std::string controlName(ControlStem stem, Source source, int group, int step, int alertGroup)
{
    std::string name = stemText(stem) + std::to_string(group);
    if (step > 0)
        name += "_" + std::to_string(step);
    if (alertGroup > 0)
        name += "_" + std::to_string(alertGroup);
    // The relay number edits are named without the source suffix.
    if (stem != ControlStem::SetNRele)
        name += controlSuffix(source);
    return name;
}

std::vector<ScenarioControl> scenarioControls()
{
    std::vector<ScenarioControl> out;
    out.reserve(32 * 4 + 8 + 128 * 4 + 1024);
    auto add = [&](ControlStem stem, Source source, int g, int s, int o) {
        out.push_back(ScenarioControl{stem, source, g, s, o, controlName(stem, source, g, s, o)});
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
    static const std::array<ScenarioTabLayout, 4> tabs{{
        {"TabSheet3",
         "Сценарии от DK",
         Source::DK,
         1,
         "IndPriority_DK",
         SimulatedPart::Dk,
         {"Panel_imit_opov", 74, 1, "Button1", "Button2", "Label651", "Panel_control_opov"}},
        {"TabSheet6",
         "Сценарии от KC (гр. 1-8)",
         Source::KC,
         1,
         "IndPriority_KC1_8",
         SimulatedPart::KcLow,
         {"Panel_imit_opov_KC1_8", 970, 1, "Button6", "Button3", "Label1948", "Panel_control_opov_KC1_8"}},
        {"TabSheet7",
         "Сценарии от KC (гр. 9-16)",
         Source::KC,
         9,
         "IndPriority_KC9_16",
         SimulatedPart::KcHigh,
         {"Panel_imit_opov_KC9_16", 978, 9, "Button8", "Button7", "Label1958", "Panel_control_opov_KC9_16"}},
        {"TabSheet8",
         "Сценарии от ModBus",
         Source::MB,
         1,
         "IndPriority_MB",
         SimulatedPart::Mb,
         {"Panel_imit_opov_MB", 986, 1, "Button10", "Button9", "Label1968", "Panel_control_opov_MB"}},
    }};
    return tabs;
}

std::string monitorLampName(Source source, int group)
{
    return "Ind_KontrInGroup" + std::to_string(group) + std::string(controlSuffix(source));
}

std::string groupLabelText(Source source, int group)
{
    if (source == Source::MB)
        return "Активация";
    return std::to_string(group) + " контакт";
}

} // namespace darvent
