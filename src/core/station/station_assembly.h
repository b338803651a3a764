// The whole station built in one place from its backends: the player, the journal, the
// station with its subsystems and the settings file made from them, in the one order in
// which each part exists before anything can use it. The program, the demo, the endurance
// run and the test rigs all build the station through it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/audio/message_player.h"
#include "core/common/regional_formats.h"
#include "core/station/station_settings.h"
#include "core/journal/event_journal.h"
#include "core/journal/journal_archive.h"
#include "core/station/station.h"

namespace darvent {

class AudioBackend;
class IniStorage;
class JournalFileSystem;
class MessageFileDialog;

struct StationBackends {
    Scheduler& scheduler; // the station timers are created in it here
    Clock& clock;
    Dialogs& dialogs;
    KeyState& keys;
    AdapterLines& adapters;
    SerialPorts& ports;
    HelpPresenter& help;
    AudioBackend& audio;
    MessageFileDialog& messageFiles;
    JournalFileSystem& journalFiles;
    RegionalFormats formats;
    // The thread that re-arms the player's display tick while audio plays; it is made once
    // the player exists and is handed the player's re-arm.
    std::function<std::unique_ptr<RearmThread>(std::function<void()> restartLevelMeter)> makeRearm;
    std::function<bool(const std::string&)> fileExists;
    std::function<void(int ms)> pause;
    std::function<void()> requestQuit;
    std::string workDir; // the station folder: Config.ini, journals, pictures, help
    std::string version;
    std::string decimalSeparator;
    // Config.ini on disk unless a test gives its own storage.
    IniStorage* settingsStorage = nullptr;
    // The journal folder read for the archive window; without it the window is not offered.
    const JournalReader* journalReader = nullptr;
    // Where the adapters' roles are remembered between runs; none: for this run only.
    AdapterRoleMemory* adapterRoles = nullptr;
    // The service manager, the run record and what they need; nothing by default.
    StationWatch watch{};
};

class StationAssembly {
public:
    explicit StationAssembly(StationBackends backends);
    StationAssembly(const StationAssembly&) = delete;
    StationAssembly& operator=(const StationAssembly&) = delete;

    Station& station() { return m_station; }
    const Station& station() const { return m_station; }
    // What the windows draw and operate, the settings tab's file and progress included.
    StationViews views();
    // Start-up is over, the settings load included: an unattended start may be decided.
    bool startupSettled() const;
    // The settings load of start-up leaves out the pauses that only pace its gauge: a start
    // that arms by itself. Set before the first activation; off again once start-up completed.
    void loadBrisklyAtStart(bool brisk) { m_settings->job().setBrisk(brisk); }

    // For the tests and the endurance run that look at the real parts.
    MessagePlayer& player() { return m_player; }
    EventJournal& journal() { return m_journal; }
    StationSettings& settings() { return *m_settings; }

private:
    StationBackends m_backends;
    MessagePlayer m_player;
    std::unique_ptr<RearmThread> m_rearm;
    EventJournal m_journal;
    std::unique_ptr<StationSettings> m_settings; // made by the station from its models
    Station m_station;
    std::optional<JournalArchiveSource> m_archiveSource;

    SettingsFile& makeSettingsFile(const StationModels& models);
};

} // namespace darvent
