/*
 * Fills untouched scenario tables with one playable step per group, or leaves them exactly as they
 * were.
 */
#include "core/scenario/demo_scenario.h"

#include "core/scenario/scenario_tables.h"

namespace darvent {

bool seedDemoScenario(ScenarioTables& tables, bool withMessage)
{
    // The check covers all sources before the first write, so a refusal never leaves the tables
    // half filled.
    for (Source source : kSources)
        for (int g = 1; g <= groupCount(source); ++g)
            if (tables.table(source).group(g).enabled.get())
                return false;
    for (Source source : kSources) {
        auto& table = tables.table(source);
        for (int g = 1; g <= table.groups(); ++g) {
            auto& group = table.group(g);
            group.enabled.set(true);
            auto& step = group.step(1);
            step.armed.set(true);
            // Input g addresses alert group g (controller groups 9 ... 16 wrap to 1 ... 8).
            step.alertGroups[static_cast<std::size_t>((g - 1) % kAlertGroupsPerStep)].set(true);
            // The engine plays a message only from index 0 up, so -1 leaves the step silent.
            step.message.set(withMessage ? 0 : -1);
            // The engine adds one to this index: 0 means one play.
            step.repeatIndex.set(0);
        }
        if (source == Source::MB)
            for (int g = 1; g <= table.groups(); ++g)
                table.group(g).relayEnabled.set(false);
    }
    return true;
}

} // namespace darvent
