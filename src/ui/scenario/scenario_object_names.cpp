/*
 * Composes the objectName strings of the scenario tabs: a stem, the group number, optional step
 * and alert group numbers, and a source suffix are joined in that order. The names belonging to a
 * whole tab are not composed but looked up in a constant table by simulated part. No function here
 * keeps state, so equal arguments give an equal name, whether the caller creates a control or
 * searches for it.
 */
#include "ui/scenario/scenario_object_names.h"

#include <array>

namespace darvent {

namespace {

// Every table control of a source carries its suffix: none for DK.
QString sourceSuffix(Source source)
{
    switch (source) {
    case Source::DK:
        return QString();
    case Source::KC:
        return QStringLiteral("_KC");
    case Source::MB:
        return QStringLiteral("_MB");
    }
    // Reached only by a value that none of the cases names; it then gets no suffix and reads like
    // a DK name.
    return QString();
}

QString stemText(ControlStem stem)
{
    switch (stem) {
    case ControlStem::InGroup:
        return QStringLiteral("In_group");
    case ControlStem::InputLamp:
        return QStringLiteral("Ind_InGroup");
    case ControlStem::GroupLabel:
        return QStringLiteral("IndText_group");
    case ControlStem::SetNRele:
        return QStringLiteral("Set_N_Rele_step");
    case ControlStem::Step:
        return QStringLiteral("Step");
    case ControlStem::StepLabel:
        return QStringLiteral("IndStep");
    case ControlStem::NMessage:
        return QStringLiteral("N_Message");
    case ControlStem::CountPovt:
        return QStringLiteral("CountPovt");
    case ControlStem::OutGroup:
        return QStringLiteral("Out_group");
    }
    return QString();
}

struct PartNames {
    SimulatedPart part;
    ScenarioTabNames names;
};

constexpr std::array<PartNames, 4> kTabNames{{
    {SimulatedPart::Dk,
     {"TabSheet3", "IndPriority_DK", "Panel_imit_opov", 74, "Button1", "Button2", "Label651", "Panel_control_opov"}},
    {SimulatedPart::KcLow,
     {"TabSheet6", "IndPriority_KC1_8", "Panel_imit_opov_KC1_8", 970, "Button6", "Button3", "Label1948",
      "Panel_control_opov_KC1_8"}},
    {SimulatedPart::KcHigh,
     {"TabSheet7", "IndPriority_KC9_16", "Panel_imit_opov_KC9_16", 978, "Button8", "Button7", "Label1958",
      "Panel_control_opov_KC9_16"}},
    {SimulatedPart::Mb,
     {"TabSheet8", "IndPriority_MB", "Panel_imit_opov_MB", 986, "Button10", "Button9", "Label1968",
      "Panel_control_opov_MB"}},
}};

} // namespace

const ScenarioTabNames& scenarioTabNames(SimulatedPart part)
{
    for (const PartNames& entry : kTabNames) {
        if (entry.part == part)
            return entry.names;
    }
    // A part without a row gets the first row, the DK names. The table has static storage, so the
    // returned reference stays valid and can be kept.
    return kTabNames.front().names;
}

QString scenarioControlName(const ScenarioControl& control)
{
    return scenarioControlName(control.stem, control.source, control.group, control.step, control.alertGroup);
}

QString scenarioControlName(ControlStem stem, Source source, int group, int step, int alertGroup)
{
    // Stem Step with KC, group 5, step 2 and alert group 3 gives Step5_2_3_KC; InGroup with KC and
    // group 5 alone gives In_group5_KC, as a step or alert group of 0 adds nothing.
    QString name = stemText(stem) + QString::number(group);
    if (step > 0)
        name += '_' + QString::number(step);
    // Tested apart from the step: alert group 3 with step 0 would read the same as step 3 alone,
    // so an alert group needs its step.
    if (alertGroup > 0)
        name += '_' + QString::number(alertGroup);
    if (stem != ControlStem::SetNRele)
        name += sourceSuffix(source);
    return name;
}

QString scenarioGroupPanelName(Source source, int group)
{
    return QStringLiteral("PanelGroup") + QString::number(group) + sourceSuffix(source);
}

QString monitorLampName(Source source, int group)
{
    return QStringLiteral("Ind_KontrInGroup") + QString::number(group) + sourceSuffix(source);
}

} // namespace darvent
