// The composition root: one object per subsystem, wired by constructor injection, and the
// main window's life cycle (creation, activation, close) run in its fixed order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/player.h"
#include "core/audio/player_controls.h"
#include "core/audio/player_view.h"
#include "core/audio/sound_output.h"
#include "core/config/settings_file.h"
#include "core/station/housekeeping_tick.h"
#include "core/journal/journal.h"
#include "core/journal/fault_record.h"
#include "core/journal/journal_settings.h"
#include "core/journal/scenario_journal.h"
#include "core/link/controller_link.h"
#include "core/modbus/modbus_link.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"
#include "core/shell/shell_services.h"
#include "core/shell/shell_view.h"
#include "core/station/animation_tick.h"
#include "core/station/link_status_source.h"
#include "core/state/overview_inputs.h"
#include "core/state/system_state.h"
#include "core/scenario/scenarios.h"
#include "core/station/scenario_adapters.h"
#include "core/station/station_views.h"
#include "core/common/regional_formats.h"
#include "core/shell/steady_clock.h"
#include "core/supervision/run_record.h"
#include "core/supervision/service_manager.h"
#include "core/supervision/supervision.h"
#include "core/timing/scheduler.h"

namespace darvent {

class AdapterLines;
class SerialPorts;

// The station's own models, from which its settings file is made.
struct StationModels {
    JournalSettings& journal;
    SystemState& state;
    ModbusLink& modbus;
    Scenarios& scenarios;
    ControllerLink& link;
    ShellView& shell;
    // Starts the button release timer (the settings tab's "Ввод" shows pressed until it).
    std::function<void()> buttonPressed;
};

// What watches the station from outside and what it remembers between runs. Without a
// manager nothing is told and no watchdog runs; without a store nothing is remembered.
struct StationWatch {
    ServiceManager* manager = nullptr;
    const SteadyClock* steadyClock = nullptr; // needed with a manager
    RunRecordStore* runRecords = nullptr;
    // Formats of the journal's dates, for the line about a previous run.
    RegionalFormats formats = RegionalFormats::russian();
    // Where a record that cannot be kept is reported (standard error).
    std::function<void(const std::string&)> warn;
};

struct StationEnvironment {
    Scheduler& scheduler;
    Clock& clock;
    Dialogs& dialogs;
    KeyState& keys;
    AdapterLines& adapters;
    SerialPorts& ports;
    RearmThread& rearm;
    HelpPresenter& help;
    Player& player;
    ScenarioPlayer& scenarioPlayer; // the same player, as the scenario run drives it
    Journal& journal;
    // Makes the settings file from the station's models, once, when they exist; the file
    // lives as long as the station.
    std::function<SettingsFile&(const StationModels&)> makeSettingsFile;
    std::function<bool(const std::string&)> fileExists;
    std::function<void(int ms)> pause;
    std::function<void()> requestQuit;
    std::string workDir;          // the station folder: Config.ini, journals, pictures, help
    std::string version;          // major.minor.release.build, may be empty
    std::string decimalSeparator; // of the operator's locale
    // The player's view and controls for the windows; none while no player is wired.
    const PlayerView* playerView = nullptr;
    PlayerControls* playerControls = nullptr;
    // The player's sound output: its fallback is journalled and shown on the status strip,
    // its selector drawn on the settings tab; none while no player is wired.
    SoundOutput* soundOutput = nullptr;
    // Where the adapters' roles are remembered between runs; none: for this run only.
    AdapterRoleMemory* adapterRoles = nullptr;
    StationWatch watch{};
};

inline constexpr const char* kNoConfigMessage =
    "Файл конфигурации не найден!\nНастройка программы будет выполнена по умолчанию.";
inline constexpr const char* kSaveQuestion = "Сохранить настройки?";

class Station final : public WindowLifeCycle {
public:
    explicit Station(StationEnvironment env);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Window creation. False when audio output cannot start: the error has been shown
    // (the box waits for the operator) and the program must end.
    bool create();
    // Every activation of the main window; the one-time block runs at the first only.
    void activate(int screenWidth) override;
    // Window close: the save question, then the ending in order below. A save that fails
    // asks whether to try again, close without saving or stay open (false: nothing ends).
    bool close() override;
    void operatorActed() override;
    // A termination signal: like closing the window without the save question. A running
    // scenario run stops (its journal line written), audio is released, the journal closed
    // with every line on disk, and the adapters closed.
    void endInOrder();

    // The first activation with its settings load has ended (successfully or not).
    bool firstActivationDone() const { return m_startup == Startup::Done; }
    // The player's title for the main window: the current file's path, or, with no current
    // file, the station's own caption rather than an empty title bar.
    void showPlayerTitle(const std::string& title);
    // The settings load of the first activation stopped at a key it could not read.
    bool settingsLoadFailed() const { return m_settingsLoadFailed; }
    std::string configPath() const;

    // What the windows may see and do.
    StationViews views();
    const ShellView& shell() const { return m_shell; }
    ShellView& shell() { return m_shell; }

    // What the link has read and sent (status, acknowledgements, adapters), read only;
    // windows get views().
    const ControllerLink& link() const { return *m_link; }
    // The playlist's length reaches the 128 message selectors through this.
    MessageSelectors& messageSelectors() { return m_messageSelectors; }
    // Whether a scenario run goes on, and paused: the player guards its buttons by it.
    ScenarioRunFlags runFlags() const;
    // The adapters the system lists have changed (hot-plug).
    void devicesChanged() { m_link->onDevicesChanged(); }
    // The unattended start after start-up (--run-scenarios). False with the reason when it
    // starts nothing: start-up not completed, the settings file failed to load (the run
    // would use settings the operator never made), the scenarios switched off.
    bool startScenariosUnattended(std::string& reason);
    // What the run before this one left: whether it ended in order and was armed.
    const PreviousRun& previousRun() const { return m_runHistory.previous(); }
    // A run that did not end in order and was armed: this start arms again by itself, by the
    // rules of the unattended start.
    bool rearmAfterCrash() const { return previousRun().crashed && previousRun().armed; }
    // The sentence about a previous run that did not end in order, dated as the journal dates
    // its lines; empty after an orderly end or without a record.
    std::string previousRunNotice() const;
    // Start-up has completed, the unattended start decided where one was asked: the service
    // manager hears READY and the run record holds whether the run is armed.
    void startupCompleted();

private:
    friend class StationProbe;
    class LinkControlsOfLink;
    class HousekeepingInputs;

    StationEnvironment m_env;
    ShellView m_shell;
    std::unique_ptr<ControllerLink> m_link;
    std::unique_ptr<LinkControls> m_linkControls;
    std::unique_ptr<ModbusLine> m_modbusLine;
    std::unique_ptr<ModbusLink> m_modbus;
    // The scenario run reads the status block through the link and the ModBus device's
    // byte; it reports to the journal's vocabulary and drives the player.
    LinkStatusSource m_statusSource;
    PollerModbusInput m_modbusInput;
    ScenarioJournal m_scenarioJournal;
    std::unique_ptr<StationScenarioInputs> m_scenarioInputs;
    std::unique_ptr<Scenarios> m_scenarios;
    ScenarioMessageSelectors m_messageSelectors;
    // The system state reads the console choice, the simulation panels and the pass flag
    // of the run.
    ScenarioStateFeeds m_feeds;
    std::unique_ptr<SystemState> m_state;
    JournalSettings m_journalSettings;
    // One release of any button restores every button face, whoever owns it.
    TimerHandle m_buttonRelease;
    SettingsFile& m_settings;
    // Each claims its own timer.
    AnimationTick m_animation;
    // The ModBus line's and the scenario tables' part of entries 91 and 92, and the
    // settings-changed indicator.
    std::unique_ptr<HousekeepingInputs> m_housekeepingInputs;
    HousekeepingTick m_housekeeping;
    // The receive poll's work, in its order: see receivePoll().
    TimerHandle m_receivePoll;
    // The relay number edits of the ModBus tab and the ModBus line's relay numbers are one
    // field: see linkRelayNumbers().
    std::vector<Subscription> m_relayLinks;
    // The status strip's warning follows the simulation panels.
    Subscription m_inputSimulationCaption;
    // The status strip's sound output note follows the output's.
    Subscription m_soundOutputCaption;
    // The status strip's journal warning follows the journal view's.
    Subscription m_journalWriteCaption;
    // Faults of the lines and the sound output go to the journal as they begin and end.
    FaultRecord m_faults;
    // The run record, and the service manager's messages and watchdog.
    RunHistory m_runHistory;
    std::unique_ptr<Supervision> m_supervision;
    Subscription m_runArmed;
    enum class Startup { NotActivated, Loading, Done };
    Startup m_startup = Startup::NotActivated;
    bool m_settingsLoadFailed = false;

    void linkRelayNumbers();
    void recordFaults();
    // Every 10 ms: the hidden panels' keys and "Step Auto = ", then the controller line.
    void receivePoll();
    // The button release timer is the station's; every button's release starts it.
    void startButtonRelease() { m_buttonRelease->start(); }
    void releaseButtons();
    // The activation's steps after the one-time block: snapshot, priority, tab image,
    // journal retention, exchange tick, help, ModBus polling, housekeeping tick.
    void afterFirstBlock();
};

} // namespace darvent
