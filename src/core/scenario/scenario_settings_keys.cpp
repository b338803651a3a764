/*
 * Ties the scenario selections and table entries to settings keys, each with a getter that reads
 * the control and a setter that writes the loaded value into it. The console and priority setters
 * only store an index; the engine acts on both in the two load hooks. The callbacks hold
 * references into the Scenarios object, so it must outlive the registry's use of them.
 */
#include "core/scenario/scenario_settings_keys.h"

#include <cstddef>

#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "core/scenario/scenarios.h"

namespace darvent {
namespace {

Source scenarioSource(AlertSource source)
{
    switch (source) {
    case AlertSource::DK:
        return Source::DK;
    case AlertSource::KC:
        return Source::KC;
    case AlertSource::MB:
        return Source::MB;
    }
    return Source::DK;
}

constexpr int kRepeatItems = 5; // "1" ... "5"
// Has to match the length of kPriorityChoices, the list this index selects from.
constexpr int kPriorityItems = 6;

} // namespace

void bindScenarios(SettingsRegistry& r, Scenarios& scenarios, std::function<void(int, bool)> modbusGroupTicked)
{
    ScenarioTables& tables = scenarios.tables();
    ScenarioView& view = scenarios.view();
    r.bindNumber(
        "ScriptSourceOpov", [&view] { return view.alertSourceIndex.get(); },
        [&view](int v) { view.alertSourceIndex.set(loadedSelection(v, static_cast<int>(kAlertSourceItems.size()))); });
    r.bindNumber(
        "ScriptSetPriorityScenaryi", [&view] { return view.priorityIndex.get(); },
        [&view](int v) { view.priorityIndex.set(loadedSelection(v, kPriorityItems)); });
    ScenarioEngine& engine = scenarios.engine();
    r.bindHook(LoadHook::PriorityChosen, [&engine, &view] {
        // A negative index means no priority is chosen; the engine then keeps the order it has.
        if (view.priorityIndex.get() >= 0)
            engine.applyPriority();
    });
    r.bindHook(LoadHook::PagingConsole, [&engine, &view] {
        engine.applyLoadedSelection(view.alertSourceIndex.get(), view.priorityIndex.get());
    });

    for (AlertSource src : kAlertSources) {
        ScenarioTable& table = tables.table(scenarioSource(src));
        for (int g = 1; g <= groupCount(src); ++g) {
            // The captured reference stays valid because each table sits behind a unique_ptr and
            // keeps its groups in a fixed array.
            ScenarioGroupControls& group = table.group(g);
            r.bindFlag(
                keys::inGroup(src, g), [&group] { return group.enabled.get(); },
                [&group, &tables, modbusGroupTicked, src, g](bool v) {
                    group.enabled.set(v);
                    if (src != AlertSource::MB)
                        return;
                    // Must follow the set above: it derives relayEnabled from the box and would
                    // otherwise use the previous state.
                    tables.modbusGroupClicked(g);
                    // The reaction is optional, and calling an empty std::function would throw.
                    if (modbusGroupTicked)
                        modbusGroupTicked(g, v);
                });
            for (int s = 1; s <= keys::kSteps; ++s) {
                ScenarioStepControls& step = group.step(s);
                r.bindFlag(
                    keys::step(src, g, s), [&step] { return step.armed.get(); },
                    [&step](bool v) { step.armed.set(v); });
                // The message count is read when the value is loaded, not at binding, so the
                // playlist length has to be set by then; it starts at 0.
                r.bindNumber(
                    keys::message(src, g, s), [&step] { return step.message.get(); },
                    [&step, &tables](int v) { step.message.set(loadedSelection(v, tables.messageCount.get())); });
                r.bindNumber(
                    keys::repeats(src, g, s), [&step] { return step.repeatIndex.get(); },
                    [&step](int v) { step.repeatIndex.set(loadedSelection(v, kRepeatItems)); });
                for (int o = 1; o <= keys::kAlertGroups; ++o) {
                    auto& out = step.alertGroups.at(static_cast<std::size_t>(o - 1));
                    r.bindFlag(
                        keys::outGroup(src, g, s, o), [&out] { return out.get(); }, [&out](bool v) { out.set(v); });
                }
            }
        }
    }
}

} // namespace darvent
