/*
 * Fills the scenario tables with their starting labels and relay numbers, and keeps dependent
 * controls in step when a ModBus box or the playlist length changes. The remaining functions
 * condense control states into a mask, lamp flags or a yes/no answer, reading the controls afresh
 * on each call.
 */
#include "core/scenario/scenario_tables.h"

#include "core/scenario/scenario_controls.h"

namespace darvent {

// Boxes 1 and 3 ticked give 1 + 4 = 5; eight boxes fit the byte exactly.
std::uint8_t ScenarioStepControls::alertMask() const
{
    unsigned mask = 0;
    for (std::size_t o = 0; o < alertGroups.size(); ++o)
        if (alertGroups[o].get())
            mask |= 1u << o;
    return static_cast<std::uint8_t>(mask);
}

ScenarioTable::ScenarioTable(Source source) : m_source(source)
{
    for (int g = 1; g <= groups(); ++g) {
        auto& group = this->group(g);
        group.labelText = groupLabelText(source, g);
        if (source == Source::MB)
            group.relayNumber.set(std::to_string(g));
    }
}

ScenarioTables::ScenarioTables()
    : m_tables{std::make_unique<ScenarioTable>(Source::DK), std::make_unique<ScenarioTable>(Source::KC),
               std::make_unique<ScenarioTable>(Source::MB)}
{}

void ScenarioTables::modbusGroupClicked(int g)
{
    auto& mb = table(Source::MB);
    // Without this test, 9 to 16 would reach unused slots of the 16-entry array and other values
    // would throw.
    if (g < 1 || g > mb.groups())
        return;
    // Inverted on purpose: a ticked box locks its relay number, an unticked one frees it.
    mb.group(g).relayEnabled.set(!mb.group(g).enabled.get());
}

void ScenarioTables::setMessageCount(int n)
{
    if (n < 0)
        n = 0;
    messageCount.set(n);
    forEachStep([n](Source, int, int, ScenarioStepControls& step) {
        // With n = 3, indices 0 to 2 survive and 3 becomes -1; n = 0 clears every selection.
        if (step.message.get() >= n)
            step.message.set(-1);
    });
}

std::array<bool, 16> ScenarioTables::kcLabelsLit() const
{
    std::array<bool, 16> lit{};
    const auto& kc = table(Source::KC);
    // The label colour itself is the state here, so painting another shade would read as unlit.
    for (int g = 1; g <= kc.groups(); ++g)
        lit[static_cast<std::size_t>(g - 1)] = kc.group(g).labelColor.get() == colors::kLime;
    return lit;
}

bool ScenarioTables::anyModbusGroupEnabled() const
{
    const auto& mb = table(Source::MB);
    for (int g = 1; g <= mb.groups(); ++g)
        if (mb.group(g).enabled.get())
            return true;
    return false;
}

void ScenarioTables::forEachStep(const std::function<void(Source, int, int, ScenarioStepControls&)>& visit)
{
    for (Source source : kSources) {
        auto& t = table(source);
        for (int g = 1; g <= t.groups(); ++g)
            for (int s = 1; s <= kStepsPerGroup; ++s)
                visit(source, g, s, t.group(g).step(s));
    }
}

} // namespace darvent
