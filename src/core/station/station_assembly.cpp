/*
 * Builds the station's parts in member order and joins those that need each other. The player
 * comes first and reaches the station through lambdas that look up m_station only when called, and
 * through a pointer set in the constructor body; the station in turn takes references to the
 * finished player, re-arm thread and journal. The settings file is made by a callback handed to
 * the station. The lambdas keep this object's address, so it has to stay where it was built.
 */
#include "core/station/station_assembly.h"

namespace darvent {

namespace {
// Returns its argument so that the timers can be created inside the initializer list, before the
// player's constructor is handed the scheduler. In the constructor body the call would come after
// the player and the station were built.
Scheduler& withStationTimers(Scheduler& scheduler)
{
    scheduler.createStationTimers();
    return scheduler;
}
// The line about a previous run is dated as the journal dates its lines.
StationWatch withJournalFormats(StationWatch watch, const RegionalFormats& formats)
{
    watch.formats = formats;
    return watch;
}
} // namespace

// The player reports its title, run guard and selectors to the station built after it;
// nothing reaches those before this constructor has ended, since every call comes from an
// operator's action or a timer.
StationAssembly::StationAssembly(StationBackends backends)
    : m_backends(std::move(backends)),
      m_player(PlayerEnvironment{withStationTimers(m_backends.scheduler), m_backends.audio, m_backends.dialogs,
                                 m_backends.messageFiles, m_backends.fileExists,
                                 [this](const std::string& title) { m_station.showPlayerTitle(title); }}),
      m_rearm(m_backends.makeRearm([this] { m_player.restartLevelMeter(); })),
      m_journal(m_backends.journalFiles, m_backends.clock, m_backends.dialogs, m_backends.workDir),
      m_station(
          StationEnvironment{m_backends.scheduler,
                             m_backends.clock,
                             m_backends.dialogs,
                             m_backends.keys,
                             m_backends.adapters,
                             m_backends.ports,
                             *m_rearm,
                             m_backends.help,
                             m_player,
                             m_player,
                             m_journal,
                             [this](const StationModels& models) -> SettingsFile& { return makeSettingsFile(models); },
                             m_backends.fileExists,
                             m_backends.pause,
                             m_backends.requestQuit,
                             m_backends.workDir,
                             m_backends.version,
                             m_backends.decimalSeparator,
                             &m_player.view(),
                             &m_player,
                             &m_player.output(),
                             m_backends.adapterRoles,
                             withJournalFormats(m_backends.watch, m_backends.formats)})
{
    // The journal is named and dated the operator's way from its first line on.
    m_journal.setRegionalFormats(m_backends.formats);
    // These two links wait for the body because m_station is initialized after m_player.
    m_player.setRunFlagsSource([this] { return m_station.runFlags(); });
    m_player.setMessageSelectors(&m_station.messageSelectors());
    // Without a reader the optional stays empty and views() leaves journalArchive null.
    if (m_backends.journalReader)
        m_archiveSource.emplace(
            JournalArchiveSource{*m_backends.journalReader, m_journal.folder(), m_backends.formats});
}

// The station may call this while it is still being built, so m_settings is declared ahead of
// m_station: declared later, its own initialization would wipe the pointer stored here. A second
// call would destroy the object behind the reference returned by the first.
SettingsFile& StationAssembly::makeSettingsFile(const StationModels& models)
{
    // The station folder serves as both programDir and workDir.
    m_settings = std::make_unique<StationSettings>(
        StationSettingsEnvironment{m_backends.scheduler, m_backends.dialogs, m_backends.clock, m_backends.formats,
                                   m_backends.workDir, m_backends.workDir, m_backends.fileExists, models.buttonPressed,
                                   m_backends.settingsStorage},
        SettingsModels{models.journal, models.state, m_player, models.modbus, models.scenarios, models.link,
                       models.shell});
    return *m_settings;
}

// Completes the station's views with the parts held by the assembly. m_settings is dereferenced
// unchecked, so makeSettingsFile must have run; the added pointers lead into this object and end
// with it.
StationViews StationAssembly::views()
{
    StationViews views = m_station.views();
    views.settingsFile = &m_settings->tab();
    views.settingsProgress = &m_settings->progress();
    if (m_archiveSource)
        views.journalArchive = &*m_archiveSource;
    return views;
}

// Both conditions count, because the job is also idle before any load has started. The answer is
// worked out anew on each call.
bool StationAssembly::startupSettled() const { return m_station.firstActivationDone() && !m_settings->job().busy(); }

} // namespace darvent
