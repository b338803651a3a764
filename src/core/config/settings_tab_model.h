// The settings tab's own behaviour: the current settings file and its name label, the load
// and save buttons with their file dialogs, the defaults when no "Config.ini" is found, the
// settings snapshot with the changed indicator in the tab's header, and the question
// whether to save when the window closes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/config/ini_storage.h"
#include "core/common/regional_formats.h"
#include "core/config/settings_job.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"

namespace darvent {

inline constexpr const char* kConfigNotFoundText =
    "Файл конфигурации не найден!\nНастройка программы будет выполнена по умолчанию.";
inline constexpr const char* kSaveSettingsQuestion = "Сохранить настройки?";
inline constexpr const char* kNoSettingsFileLabel = "Имя файла настроек: ...";
// The file dialogs are titled with what they do.
inline constexpr const char* kSettingsLoadTitle = "Загрузить настройки";
inline constexpr const char* kSettingsSaveTitle = "Сохранить настройки";
inline constexpr const char* kSettingsDialogFilter = "ini (*.ini)";
inline constexpr const char* kSettingsDefaultSuffix = "ini";

// The eleven values whose change the tab's header shows.
struct SettingsSnapshot {
    std::string modbusAddress; // Edit_adr_ModBus
    int baudRate = 1;          // SetBaudeRate entry
    int pagingConsole = -1;    // SourceOpov entry
    int priority = 0;          // SetPriorityScenaryi entry
    int controllerAddress = 8; // SetAddressKC5120 entry
    int transparency = 0;      // Transparent_form2 position
    int pause = 1;             // SetPauseMessage position
    int delay = 2;             // SetDelayPlay position
    int retention = 30;        // SetTimeDeleteLogs position
    std::string hour;          // Edit_time_ch
    std::string minute;        // Edit_time_min
    friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;
};

struct SettingsTabModelEnvironment {
    SettingsJob& job;
    Dialogs& dialogs;
    IniStorage& storage;
    RegionalFormats formats;
    Clock& clock;
    std::string programDir; // where the current settings file "Config.ini" lives
    std::string workDir;    // where its existence is tested
    // The eleven values as the tab's controls hold them now.
    std::function<SettingsSnapshot()> snapshot;
    // The other subsystems' part of the defaults: pause and delay captions and timers,
    // transparency caption, saved volume, priority captions and order.
    std::function<void()> applyDefaults;
    // The button release timer of the console.
    std::function<void()> buttonReleased;
};

namespace tab_images {
inline constexpr int kChanged = 2; // blue square
inline constexpr int kNone = 4;    // no image
} // namespace tab_images

class SettingsTabModel {
public:
    static constexpr Rgb kButtonUp{63, 63, 63};
    static constexpr Rgb kButtonDown{106, 106, 106};

    explicit SettingsTabModel(SettingsTabModelEnvironment env);

    // Window creation: "Config.ini" in the program's folder becomes current; the label.
    void onWindowCreated();
    // First activation: load "Config.ini" or apply the defaults. Once per run.
    void onFirstActivation();
    // Every activation: the snapshot, no image.
    void onActivated();
    // Housekeeping tick: the changed indicator.
    void onHousekeepingTick();

    void loadPressed(); // "Загрузить настройки"
    void savePressed(); // "Сохранить настройки"
    void fileButtonReleased();
    // Window close: "Сохранить настройки?"; Yes saves into the current file before the
    // window goes. A job still running is finished first. A save that fails asks whether to
    // try again, close without saving or stay open: false when the window stays open.
    bool onClose();
    // Saves into the current file before it returns (a job still running is finished first):
    // nothing when it went through, else the failure, not shown.
    std::optional<std::string> saveNow();

    const std::string& currentFile() const { return m_current; }
    void setCurrentFile(const std::string& path) { m_current = path; }
    // The other subsystems' part of the defaults.
    void applyDefaults()
    {
        if (m_env.applyDefaults)
            m_env.applyDefaults();
    }
    const SettingsSnapshot& snapshot() const { return m_snapshot; }
    bool firstActivationDone() const { return m_firstActivationDone; }

    Property<std::string> settingsFileNameText;
    Property<Rgb> loadButtonFace{kButtonUp};
    Property<Rgb> saveButtonFace{kButtonUp};
    Property<int> tabImage{tab_images::kNone};

private:
    std::string configPath(const std::string& dir) const;
    std::string writtenAt(const std::string& path) const;
    std::string writtenAt(const LocalDateTime& date, const LocalDateTime& time) const;
    void takeSnapshot();

    SettingsTabModelEnvironment m_env;
    std::string m_current;
    SettingsSnapshot m_snapshot;
    bool m_firstActivationDone = false;
};

} // namespace darvent
