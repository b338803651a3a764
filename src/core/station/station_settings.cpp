/*
 * Connects the settings file to the subsystems whose values it holds. The constructor gives the
 * job and the tab model the same storage and binds the subsystems' keys in the registry handed to
 * the job; load then runs the job and reports its end through a callback. Two lambdas let the tab
 * model read the controls and reapply their values without knowing the subsystems. The models are
 * held by reference and must outlive any call of those lambdas.
 */
#include "core/station/station_settings.h"

#include "core/audio/message_player.h"
#include "core/audio/player_settings_keys.h"
#include "core/audio/sound_output_settings_keys.h"
#include "core/journal/journal_settings.h"
#include "core/journal/journal_settings_keys.h"
#include "core/link/controller_link.h"
#include "core/link/link_settings_keys.h"
#include "core/modbus/modbus_link.h"
#include "core/modbus/modbus_settings_keys.h"
#include "core/scenario/scenario_settings_keys.h"
#include "core/scenario/scenarios.h"
#include "core/shell/shell_view.h"
#include "core/state/state_settings_keys.h"
#include "core/state/system_state.h"
#include "core/station/shell_settings_keys.h"

namespace darvent {
namespace {

// Picks the caller's storage, which stays the caller's, or creates a disk storage and leaves its
// ownership in own. The constructor passes m_ownStorage as own while initializing m_storage, so
// m_ownStorage must stay declared first, and both must stay ahead of the job and the tab that use
// the storage.
IniStorage& storageOf(StationSettingsEnvironment& env, std::unique_ptr<IniStorage>& own)
{
    if (env.storage)
        return *env.storage;
    own = std::make_unique<DiskIniStorage>();
    return *own;
}

} // namespace

StationSettings::StationSettings(StationSettingsEnvironment env, SettingsModels m)
    : m_storage(storageOf(env, m_ownStorage)),
      m_job({env.scheduler, env.dialogs, m_storage, env.clock, env.formats, env.fileExists}, m_registry),
      m_tab(SettingsTabModelEnvironment{
          m_job, env.dialogs, m_storage, env.formats, env.clock, env.programDir, env.workDir,
          // The eleven values of the indicator.
          [m] {
              // The capture copies a struct of references, so each call reads the live models
              // although the constructor's parameter is long gone.
              SettingsSnapshot s;
              s.modbusAddress = m.modbus.settings().addressText.get();
              s.baudRate = m.modbus.settings().baudRateItem.get();
              s.pagingConsole = m.scenarios.view().alertSourceIndex.get();
              s.priority = m.scenarios.view().priorityIndex.get();
              s.controllerAddress = m.link.view().controllerAddressItem.get();
              s.transparency = m.state.blockStatus().view().blockStatusTransparency.get();
              s.pause = m.player.view().messagePauseSeconds.get();
              s.delay = m.player.view().playDelaySeconds.get();
              s.retention = m.journal.view().retentionDaysPosition.get();
              s.hour = m.journal.view().hourText.get();
              s.minute = m.journal.view().minuteText.get();
              return s;
          },
          // Without a settings file: captions and timers from the controls' own positions,
          // the saved volume, the priority order of the chosen entry.
          [m] {
              // Each value is read from its control and passed back through the setter: a pause
              // showing 3 is set to 3 again, for the sake of what the setter does besides.
              m.player.setMessagePause(m.player.view().messagePauseSeconds.get());
              m.player.setPlayDelay(m.player.view().playDelaySeconds.get());
              m.state.setTransparency(m.state.blockStatus().view().blockStatusTransparency.get());
              m.player.rememberVolume();
              m.scenarios.engine().applyPriority();
          },
          env.buttonReleased})
{
    // The job was handed the registry while it was still empty. The keys are bound here, before
    // the constructor ends and a caller can start a load.
    bindJournalSettings(m_registry, m.journal);
    bindSystemState(m_registry, m.state);
    bindPlayer(m_registry, m.player);
    bindSoundOutput(m_registry, m.player.output());
    bindModbus(m_registry, m.modbus);
    // A reference to the link itself, so that the lambda below does not refer to the parameter m,
    // which ends with the constructor.
    ModbusLink& modbus = m.modbus;
    bindScenarios(m_registry, m.scenarios,
                  [&modbus](int group, bool ticked) { modbus.relays().setActivated(group, ticked); });
    bindCommandImage(m_registry, m.link.image(), m.link.view());
    bindMainWindow(m_registry, m.shell);
    ShellView& shell = m.shell;
    // An empty place means there is nothing to report: the text is cleared and the caption hidden.
    // Otherwise the text is made from the place and shown. The caption is read, changed and set
    // back, so its other fields keep their values.
    m_incompleteLoadWatch = m_job.incompleteLoad().subscribe([&shell](const std::string& place) {
        Caption c = shell.settingsLoadCaption.get();
        c.text = place.empty() ? std::string() : incompleteLoadCaption(place);
        c.visible = !place.empty();
        shell.settingsLoadCaption.set(c);
    });
}

void StationSettings::load(LoadDone done)
{
    // The snapshot of the settings controls is of what the load leaves; then the caller
    // goes on. Another job running (it cannot at start-up) counts as a load that did not
    // happen.
    const bool started = m_job.start(SettingsJob::Kind::Load, m_tab.currentFile(), [this, done](bool ok) {
        // Runs whether or not the load succeeded, and before done, so the caller finds the
        // snapshot already taken.
        m_tab.onActivated();
        if (done)
            done(ok);
    });
    // A refused start is reported before load returns, without a snapshot. This counts on start
    // not calling its callback when it returns false; otherwise done would be called twice.
    if (!started && done)
        done(false);
}

std::optional<std::string> StationSettings::save() { return m_tab.saveNow(); }

} // namespace darvent
