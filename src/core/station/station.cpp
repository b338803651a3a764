#include "core/station/station.h"

#include "core/shell/shell_text.h"
#include "core/station/adapter_modbus_line.h"
#include "core/timing/timer_table.h"

namespace darvent {

// The settings tab's controls forwarded to the link.
class Station::LinkControlsOfLink final : public LinkControls {
public:
    explicit LinkControlsOfLink(ControllerLink& link) : m_link(link) {}
    void selectControllerAddress(int itemIndex) override { m_link.selectControllerAddress(itemIndex); }
    void resetPressed() override { m_link.resetPressed(); }
    void resetReleased() override { m_link.resetReleased(); }

private:
    ControllerLink& m_link;
};

// Entries 91 and 92 read the ModBus line and the scenario tables; the indicator belongs to
// the settings file.
class Station::HousekeepingInputs final : public HousekeepingInputSource, public SettingsChangedIndicator {
public:
    HousekeepingInputs(const ModbusLink& modbus, const ScenarioTables& tables, SettingsFile& settings)
        : m_modbus(modbus), m_tables(tables), m_settings(settings)
    {}
    darvent::HousekeepingInputs housekeepingInputs() const override
    {
        darvent::HousekeepingInputs in;
        in.modbusAnyInputEnabled = m_tables.anyModbusGroupEnabled();
        in.modbusAnswering = m_modbus.inputs().answering();
        in.modbusInputByte = m_modbus.inputs().inputByte();
        in.kcIndicatorLime = m_tables.kcLabelsLit();
        return in;
    }
    void updateSettingsIndicator() override { m_settings.indicatorTick(); }

private:
    const ModbusLink& m_modbus;
    const ScenarioTables& m_tables;
    SettingsFile& m_settings;
};

Station::Station(StationEnvironment env)
    : m_env(std::move(env)),
      m_link(std::make_unique<ControllerLink>(m_env.scheduler, m_env.adapters, m_env.ports, m_env.dialogs, m_env.pause,
                                              m_env.requestQuit, m_env.adapterRoles)),
      m_linkControls(std::make_unique<LinkControlsOfLink>(*m_link)),
      m_modbusLine(std::make_unique<AdapterModbusLine>(m_link->adapters())),
      m_modbus(std::make_unique<ModbusLink>(m_env.scheduler, *m_modbusLine)), m_statusSource(*m_link),
      m_modbusInput(*m_modbus), m_scenarioJournal(m_env.journal),
      m_scenarioInputs(std::make_unique<StationScenarioInputs>(
          m_statusSource, m_modbusInput,
          [this] { return m_state && m_state->console().view().broadcastLamp.get() != console_colors::kLampOff; })),
      m_scenarios(std::make_unique<Scenarios>(m_env.scheduler, *m_scenarioInputs, m_env.scenarioPlayer,
                                              m_scenarioJournal, m_link->image())),
      m_messageSelectors(m_scenarios->tables()), m_feeds(*m_scenarios),
      m_state(std::make_unique<SystemState>(
          m_env.scheduler, m_link->image(), m_statusSource, StateInputs{m_feeds, m_feeds, m_modbusInput, m_feeds},
          StateOutputs{FaultSummaryView{m_shell.blockFaultText, m_shell.overviewTabImage},
                       m_link->view().controllerAddressChoiceEnabled, [this] { startButtonRelease(); }})),
      m_journalSettings(m_env.journal, [this] { startButtonRelease(); }),
      m_buttonRelease(m_env.scheduler.claim(StationTimer::ButtonRelease, [this] { releaseButtons(); })),
      m_settings(m_env.makeSettingsFile(StationModels{m_journalSettings, *m_state, *m_modbus, *m_scenarios, *m_link,
                                                      m_shell, [this] { startButtonRelease(); }})),
      m_animation(m_env.scheduler, *m_link,
                  [this] {
                      if (m_supervision)
                          m_supervision->exchangeTickRan();
                      m_state->drawingHalf();
                  }),
      m_housekeepingInputs(std::make_unique<HousekeepingInputs>(*m_modbus, m_scenarios->tables(), m_settings)),
      m_housekeeping(m_env.scheduler, m_link->exchange(), m_link->image(), m_env.journal, *m_housekeepingInputs,
                     *m_housekeepingInputs),
      m_receivePoll(m_env.scheduler.claim(StationTimer::ReceivePoll, [this] { receivePoll(); })),
      m_runHistory(m_env.watch.runRecords, m_env.workDir, m_env.watch.warn)
{
    m_link->setButtonReleaseStart([this] { startButtonRelease(); });
    if (m_env.watch.manager && m_env.watch.steadyClock)
        m_supervision = std::make_unique<Supervision>(m_env.scheduler, *m_env.watch.manager, *m_env.watch.steadyClock,
                                                      m_link->view().controllerLinkText, m_scenarios->view().runState);
    linkRelayNumbers();
    m_inputSimulationCaption = m_scenarios->simulation().simulationPanelsVisible.subscribe([this](bool shown) {
        Caption caption = m_shell.inputSimulationCaption.get();
        caption.visible = shown;
        m_shell.inputSimulationCaption.set(caption);
    });
    m_shell.journalWriteCaption.set(m_env.journal.view().writeWarning.get());
    m_journalWriteCaption = m_env.journal.view().writeWarning.subscribe(
        [this](const Caption& warning) { m_shell.journalWriteCaption.set(warning); });
    m_env.player.setMissingFileReport([this](const std::string& path) { m_scenarioJournal.messageFileMissing(path); });
    if (SoundOutput* output = m_env.soundOutput) {
        output->setFallbackReport([this](const std::string& device) { m_scenarioJournal.soundOutputMissing(device); });
        m_soundOutputCaption =
            output->view().note.subscribe([this](const Caption& note) { m_shell.soundOutputCaption.set(note); });
    }
    recordFaults();
}

// A line is down while its strip text says "не установлено" and well once it says
// "установлено"; "Соединение..." at start-up is neither. The sound output fails when its note
// turns red (not even the default output opens); the yellow fallback note has a line of its
// own.
void Station::recordFaults()
{
    const auto lineState = [](const char* up, const char* down) {
        return [up, down](const Caption& c) {
            if (c.text == down)
                return FaultState::Faulty;
            return c.text == up ? FaultState::Healthy : FaultState::Unknown;
        };
    };
    m_faults.watch({&m_link->view().controllerLinkText,
                    lineState(link_texts::kControllerUp, link_texts::kControllerDown),
                    [this](const Caption&) { m_scenarioJournal.controllerLink(false); },
                    [this] { m_scenarioJournal.controllerLink(true); }});
    m_faults.watch({&m_link->view().modbusLinkText, lineState(link_texts::kModbusUp, link_texts::kModbusDown),
                    [this](const Caption&) { m_scenarioJournal.modbusLink(false); },
                    [this] { m_scenarioJournal.modbusLink(true); }});
    m_faults.watch({&m_link->view().silenceText,
                    [](const Caption& c) { return c.text.empty() ? FaultState::Healthy : FaultState::Faulty; },
                    [this](const Caption&) { m_scenarioJournal.silence(true); },
                    [this] { m_scenarioJournal.silence(false); }});
    m_faults.watch({&m_shell.soundOutputCaption,
                    [](const Caption& c) {
                        return c.visible && c.color == colors::kRed ? FaultState::Faulty : FaultState::Healthy;
                    },
                    [this](const Caption& c) { m_scenarioJournal.soundOutputFailed(c.text); },
                    [this] { m_scenarioJournal.soundOutputBack(); }});
}

Station::~Station()
{
    m_env.player.setMissingFileReport({});
    if (m_env.soundOutput)
        m_env.soundOutput->setFallbackReport({});
}

void Station::receivePoll()
{
    if (m_supervision)
        m_supervision->receivePollRan();
    // The hidden panels' keys and "Step Auto = " come before the line, so a key held at
    // this poll counts with the frame read in it.
    m_scenarios->receivePoll(m_env.keys);
    m_link->receivePoll();
}

void Station::releaseButtons()
{
    m_buttonRelease->stop();
    m_link->restoreButtonColour();
    m_state->console().restoreButtonColours();
    m_journalSettings.restoreButtonColour();
}

ScenarioRunFlags Station::runFlags() const
{
    return ScenarioRunFlags{m_scenarios->engine().running(), m_scenarios->engine().paused()};
}

// The ModBus tab edits a group's relay number; the poll reads it from the ModBus line and
// the settings file loads and saves it there. The operator's text goes through the line's
// key rule and comes back corrected; the run's lock and the "Активация" boxes enable it.
void Station::linkRelayNumbers()
{
    auto& mb = m_scenarios->tables().table(Source::MB);
    RelayNumberFields& relays = m_modbus->relays();
    for (int g = 1; g <= RelayNumberFields::kCount; ++g) {
        auto& group = mb.group(g);
        auto& text = relays.text[static_cast<std::size_t>(g - 1)];
        auto& enabled = relays.enabled[static_cast<std::size_t>(g - 1)];
        group.relayNumber.set(text.get());
        m_relayLinks.push_back(group.relayNumber.subscribe([&relays, &text, g](const std::string& typed) {
            if (typed != text.get())
                relays.keyReleased(g, typed);
        }));
        m_relayLinks.push_back(text.subscribe([&group](const std::string& kept) { group.relayNumber.set(kept); }));
        enabled.set(group.relayEnabled.get());
        m_relayLinks.push_back(group.relayEnabled.subscribe([&enabled](bool on) { enabled.set(on); }));
    }
}

std::string Station::configPath() const { return m_env.workDir + "/Config.ini"; }

StationViews Station::views()
{
    return StationViews{
        m_shell,
        m_link->view(),
        *m_linkControls,
        *this,
        m_state->views(),
        m_env.journal.view(),
        m_journalSettings.view(),
        m_journalSettings,
        m_housekeeping.captions(),
        m_modbus->settings(),
        m_modbus->view(),
        ScenarioViews{m_scenarios->tables(), m_scenarios->view(), m_scenarios->simulation(), *m_scenarios},
        m_env.playerView,
        m_env.playerControls,
        m_env.soundOutput ? &m_env.soundOutput->view() : nullptr,
        m_env.soundOutput};
}

bool Station::create()
{
    // Run-time state is fresh: every subsystem object starts cleared.
    m_env.journal.createForStart();
    // The journal's first line says that the run before this one did not end in order.
    if (const std::string line = previousRunNotice(); !line.empty()) {
        m_scenarioJournal.previousRunCrashed(line);
        m_shell.previousRunCaption.set(Caption{line, colors::kRed, true});
    }
    m_shell.caption.set(mainWindowCaption(m_env.version));
    if (const auto increment = m_env.clock.clockIncrement100ns())
        m_shell.timerPrecisionText.set(timerPrecisionCaption(*increment, m_env.decimalSeparator));

    // The output opens on the device the settings file names, read before the load of the
    // first activation; a missing device leaves the default playing, and only the
    // default's own failure ends the program.
    m_settings.readStartKeys(configPath());
    std::string audioError;
    if (!m_env.player.initOutput(audioError)) {
        m_env.dialogs.informAndWait(audioError, DialogIcon::Error);
        return false;
    }
    m_settings.setCurrent(configPath());
    // This run's record: a start that fails before here leaves the previous one as it was.
    // A crashed armed run keeps the record armed until this start has armed again or not.
    m_runHistory.begin(m_env.clock.now(), rearmAfterCrash());
    m_runArmed = m_scenarios->view().runState.subscribe(
        [this](RunState state) { m_runHistory.setArmed(state != RunState::Stopped); });
    m_link->openAtStartup();
    return true;
}

void Station::activate(int /*screenWidth*/)
{
    m_link->onActivated();
    m_env.journal.setRetentionReference(m_env.clock.now());
    if (m_startup == Startup::NotActivated) {
        m_env.rearm.start();
        m_shell.maximized.set(true);
        if (m_env.fileExists(configPath())) {
            // The load runs on as a paced job. What follows it in the activation (snapshot,
            // priority, journal retention, exchange and housekeeping ticks) waits for its
            // end: the retention days, the priority and the command image entries must be
            // the loaded ones, not the defaults.
            m_startup = Startup::Loading;
            m_settings.load([this](bool ok) {
                m_settingsLoadFailed = !ok;
                m_startup = Startup::Done;
                afterFirstBlock();
            });
            return;
        }
        m_env.dialogs.inform(kNoConfigMessage, DialogIcon::None);
        m_settings.applyDefaults();
        m_startup = Startup::Done;
    }
    // An activation while the first load still runs (a box of the load handing activation
    // back) leaves the rest to the load's end.
    if (m_startup == Startup::Loading)
        return;
    afterFirstBlock();
}

void Station::afterFirstBlock()
{
    // The priority order follows the chosen entry at every activation.
    m_scenarios->engine().applyPriority();
    m_settings.activated();

    m_shell.settingsTabImage.set(4);
    m_env.journal.removeOld();
    m_animation.start();
    m_env.help.showHelp();
    m_modbus->onActivated();
    m_housekeeping.start();
}

void Station::showPlayerTitle(const std::string& title)
{
    if (title.empty()) {
        m_shell.caption.set(mainWindowCaption(m_env.version));
        return;
    }
    // A playlist entry may be relative to the station folder; the title names the file whole.
    std::string path = title;
    if (path.front() != '/' && !m_env.workDir.empty()) {
        while (path.rfind("./", 0) == 0)
            path.erase(0, 2);
        path = m_env.workDir + (m_env.workDir.back() == '/' ? "" : "/") + path;
    }
    m_shell.caption.set(path);
}

bool Station::startScenariosUnattended(std::string& reason)
{
    if (!firstActivationDone()) {
        reason = "start-up has not completed; no scenario run started";
        return false;
    }
    if (m_settingsLoadFailed) {
        reason = "the settings file " + m_settings.current() +
                 " failed to load, so the scenario tables are not the stored ones; no scenario run started";
        return false;
    }
    return m_scenarios->startUnattended(reason);
}

std::string Station::previousRunNotice() const
{
    if (!previousRun().crashed)
        return {};
    const LocalDateTime& started = previousRun().started;
    return journal_messages::previousRunCrashedLine(m_env.watch.formats.date(started),
                                                    m_env.watch.formats.time(started));
}

void Station::startupCompleted()
{
    const auto armed = [](RunState state) { return state != RunState::Stopped; };
    m_runHistory.setArmed(armed(m_scenarios->view().runState.get()));
    // Once: start-up completes once.
    m_runArmed =
        m_scenarios->view().runState.subscribe([this, armed](RunState state) { m_runHistory.setArmed(armed(state)); });
    if (m_supervision)
        m_supervision->startupCompleted();
}

void Station::operatorActed()
{
    Caption note = m_shell.previousRunCaption.get();
    if (!note.visible)
        return;
    note.visible = false;
    m_shell.previousRunCaption.set(note);
}

void Station::endInOrder()
{
    if (m_supervision)
        m_supervision->stopping();
    if (m_scenarios->engine().running())
        m_scenarios->engine().startStopPressed();
    m_env.player.release();
    m_env.journal.close();
    m_link->adapters().closeAll();
    m_runHistory.endedInOrder();
}

bool Station::close()
{
    if (m_env.dialogs.askYesNo(kSaveQuestion, DialogIcon::None) == Answer::Yes &&
        !saveBeforeClosing(m_env.dialogs, [this] { return m_settings.save(); }))
        return false;
    // Then the station ends as on a termination signal: a running scenario stops with its
    // journal line before the journal closes.
    endInOrder();
    return true;
}

} // namespace darvent
