/*
 * Ties the journal's settings to the registry by name, each as a getter reading the view and a
 * setter calling the journal.
 */
#include "core/journal/journal_settings_keys.h"

#include <string>

#include "core/config/settings_registry.h"
#include "core/journal/journal_settings.h"

namespace darvent {

void bindJournalSettings(SettingsRegistry& r, JournalSettings& journal)
{
    // The lambdas keep references to this view and the journal, so both must outlive the bindings.
    auto& view = journal.view();
    r.bindNumber(
        "SetTimeDelLogs", [&view] { return view.retentionDaysPosition.get(); },
        [&journal](int v) { journal.setRetentionDays(v); });
    r.bindText(
        "SetTimeReCreateLogs_ch", [&view] { return view.hourText.get(); },
        [&journal](const std::string& v) { journal.setHourText(v); });
    r.bindText(
        "SetTimeReCreateLogs_min", [&view] { return view.minuteText.get(); },
        [&journal](const std::string& v) { journal.setMinuteText(v); });
    // The getter joins the two texts, so "08" and "30" give "08:30"; the setter ignores its
    // argument and has the journal apply what it already holds.
    r.bindReCreateTime([&view] { return view.hourText.get() + ":" + view.minuteText.get(); },
                       [&journal](const TimeOfDay&) { journal.applyRecreationTime(); });
}

} // namespace darvent
