// What the windows get of the station: read-only views of the state they draw and small
// interfaces of the operations they may call. No window holds a subsystem.
#pragma once

#include "core/audio/player_controls.h"
#include "core/audio/player_view.h"
#include "core/audio/sound_output.h"
#include "core/config/settings_progress.h"
#include "core/config/settings_tab_model.h"
#include "core/station/housekeeping_tick.h"
#include "core/journal/journal_archive.h"
#include "core/journal/journal_settings.h"
#include "core/journal/journal_view.h"
#include "core/link/link_view.h"
#include "core/modbus/modbus_settings.h"
#include "core/modbus/modbus_view.h"
#include "core/scenario/input_simulation.h"
#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_tables.h"
#include "core/scenario/scenario_view.h"
#include "core/shell/shell_view.h"
#include "core/state/state_controls.h"

namespace darvent {

// The operator's controls of the controller link (settings tab).
class LinkControls {
public:
    virtual ~LinkControls() = default;
    // SetAddressKC5120 chosen: item 0 ... 8.
    virtual void selectControllerAddress(int itemIndex) = 0;
    // Panel771 "Перезагрузка управления" pressed and released.
    virtual void resetPressed() = 0;
    virtual void resetReleased() = 0;
};

// The main window's life cycle as the station runs it.
class WindowLifeCycle {
public:
    virtual ~WindowLifeCycle() = default;
    // The main window became the active window of the program.
    virtual void activate(int screenWidth) = 0;
    // The main window closes: save question, release of audio and journal. False when the
    // operator chose to stay (a save that failed, answered "Отмена"): nothing has ended and
    // the window stays open.
    virtual bool close() = 0;
    // The operator clicked or pressed a key in the window: notes meant for the first look at
    // the station (the previous run's crash) have been seen.
    virtual void operatorActed() = 0;
};

// The scenario tabs and the run's controls on the settings tab. The table controls are
// edited in place; the rest goes through the operations.
struct ScenarioViews {
    ScenarioTables& tables;
    const ScenarioView& view;
    InputSimulation& simulation;
    ScenarioOperations& operations;
};

// Handed to the main window, which hands each tab only its part. The overview, the zone
// console, the player, the scenario tabs and the settings frames add their view and their
// operations here as they arrive.
struct StationViews {
    const ShellView& shell;
    const LinkView& link;
    LinkControls& linkControls;
    WindowLifeCycle& lifeCycle;
    // The overview, the zone console, the name editor and the block status window.
    StateViews state;
    // The journal view, the journal frame of the settings tab and the diagnostic captions.
    const JournalView& journalView;
    const JournalSettingsView& journalFrame;
    JournalFrameControls& journalControls;
    const DiagnosticCaptions& diagnostics;
    // The frame "Статус управления ModBus": its state and the operator's changes.
    ModbusSettings& modbusSettings;
    // The poll's traffic lamps "TxD ModBus" and "RxD ModBus" on the ModBus scenario tab.
    const ModbusView& modbusLine;
    ScenarioViews scenarios;
    // The player on "Управление" and its timing frame on the settings tab (when wired).
    const PlayerView* player = nullptr;
    PlayerControls* playerControls = nullptr;
    // The sound output selector of the settings tab (when wired).
    const SoundOutputView* soundOutput = nullptr;
    SoundOutputControls* soundOutputControls = nullptr;
    // The settings file's part of the settings tab (Panel773, Panel774, NameFileScript, the
    // changed indicator) and the load progress of the status strip; made after the station.
    SettingsTabModel* settingsFile = nullptr;
    const SettingsProgress* settingsProgress = nullptr;
    // The journal folder for the archive window "Архив журналов" (when the program reads one).
    const JournalArchiveSource* journalArchive = nullptr;
};

} // namespace darvent
