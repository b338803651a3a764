// The settings file as the station holds it: every subsystem's keys bound, the load and
// save job on the scheduler, the settings tab's model and the files on disk. The station's
// life cycle reaches it through setCurrent / current / load / save; the tab's page draws
// and drives its model.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/common/regional_formats.h"
#include "core/config/ini_storage.h"
#include "core/config/settings_file.h"
#include "core/config/settings_job.h"
#include "core/config/settings_registry.h"
#include "core/config/settings_tab_model.h"

namespace darvent {

class ControllerLink;
class JournalSettings;
class MessagePlayer;
class ModbusLink;
class Scenarios;
class SystemState;
struct ShellView;

// The models whose values the settings file holds.
struct SettingsModels {
    JournalSettings& journal;
    SystemState& state;
    MessagePlayer& player;
    ModbusLink& modbus;
    Scenarios& scenarios;
    ControllerLink& link;
    ShellView& shell;
};

struct StationSettingsEnvironment {
    Scheduler& scheduler;
    Dialogs& dialogs;
    Clock& clock;
    RegionalFormats formats;
    std::string programDir;
    std::string workDir;
    // Whether a playlist file is there.
    std::function<bool(const std::string&)> fileExists;
    // The button release timer of the console.
    std::function<void()> buttonReleased;
    // Files on disk unless a test gives its own.
    IniStorage* storage = nullptr;
};

class StationSettings final : public SettingsFile {
public:
    StationSettings(StationSettingsEnvironment env, SettingsModels models);
    StationSettings(const StationSettings&) = delete;
    StationSettings& operator=(const StationSettings&) = delete;

    // The life cycle's calls. Window creation makes "Config.ini" current and fills the
    // label; the first activation loads it or applies the defaults (with their message);
    // the close question's Yes saves into the current file at once (a failure asks whether to
    // try again, close without saving or stay open: false when the window stays open).
    void windowCreated() { m_tab.onWindowCreated(); }
    void firstActivation() { m_tab.onFirstActivation(); }
    void housekeepingTick() { m_tab.onHousekeepingTick(); }
    bool closeQuestion() { return m_tab.onClose(); }

    // SettingsFile, for a life cycle that shows the start-up message and asks the close
    // question itself: load starts the load job (the snapshot follows its end), save
    // writes the current file before it returns.
    // Window creation: the label names "Config.ini" of the station folder and when it was
    // written (or says there is none); `path` becomes the current file.
    void setCurrent(const std::string& path) override
    {
        m_tab.onWindowCreated();
        m_tab.setCurrentFile(path);
    }
    std::string current() const override { return m_tab.currentFile(); }
    void readStartKeys(const std::string& path) override { m_job.readStartKeys(path); }
    void load(LoadDone done) override;
    std::optional<std::string> save() override;
    // The defaults of a start without a settings file, without their message.
    void applyDefaults() override { m_tab.applyDefaults(); }
    // A load in progress takes the snapshot when it ends.
    void activated() override
    {
        if (!m_job.busy())
            m_tab.onActivated();
    }
    void indicatorTick() override { m_tab.onHousekeepingTick(); }

    SettingsRegistry& registry() { return m_registry; }
    SettingsJob& job() { return m_job; }
    SettingsTabModel& tab() { return m_tab; }
    SettingsProgress& progress() { return m_job.progress(); }

private:
    std::unique_ptr<IniStorage> m_ownStorage;
    // Keeps the status strip's incomplete-load caption in step with the job.
    Subscription m_incompleteLoadWatch;
    IniStorage& m_storage;
    SettingsRegistry m_registry;
    SettingsJob m_job;
    SettingsTabModel m_tab;
};

} // namespace darvent
