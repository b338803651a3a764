// The journal's part of the settings file: retention days, the two re-creation time texts
// and the re-creation time, bound to the journal frame's model.
#pragma once

namespace darvent {

class JournalSettings;
class SettingsRegistry;

void bindJournalSettings(SettingsRegistry& registry, JournalSettings& journal);

} // namespace darvent
