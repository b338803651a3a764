// The composition root: one object per subsystem, wired by constructor injection, and the
// main window's life cycle (creation, activation, close) run in its fixed order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/audio/player.h"
#include "core/config/settings_file.h"
#include "core/journal/journal.h"
#include "core/link/controller_link.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"
#include "core/shell/shell_services.h"
#include "core/shell/shell_view.h"
#include "core/timing/scheduler.h"

namespace darvent {

class AdapterDriver;
class SerialPorts;

struct StationEnvironment {
    Scheduler& scheduler;
    Clock& clock;
    Dialogs& dialogs;
    KeyState& keys;
    AdapterDriver& adapters;
    SerialPorts& ports;
    RearmThread& rearm;
    HelpPresenter& help;
    std::function<bool(const std::string&)> fileExists;
    std::function<void(int ms)> pause;
    std::function<void()> requestQuit;
    std::string workDir;          // the station folder: Config.ini, journals, pictures, help
    std::string version;          // major.minor.release.build, may be empty
    std::string decimalSeparator; // of the operator's locale
};

inline constexpr const char* kNoConfigMessage =
    "Файл конфигурации не найден!\nНастройка программы будет выполнена по умолчанию.";
inline constexpr const char* kSaveQuestion = "Сохранить настройки?";

class Station {
public:
    explicit Station(StationEnvironment env);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Window creation. False when audio output cannot start: the program must end.
    bool create();
    // Every activation of the main window; the one-time block runs at the first only.
    void activate(int screenWidth);
    // Window close: the save question, then releasing audio and the journal.
    void close();

    bool firstActivationDone() const { return m_firstActivationDone; }
    std::string configPath() const;

    ShellView& shell() { return m_shell; }
    ControllerLink& link() { return *m_link; }
    Journal& journal() { return m_journal; }
    Player& player() { return m_player; }
    SettingsFile& settings() { return m_settings; }
    Scheduler& scheduler() { return m_env.scheduler; }

private:
    void attachTimers();
    void exchangeTick();
    void housekeepingTick();

    StationEnvironment m_env;
    ShellView m_shell;
    Journal m_journal;
    Player m_player;
    SettingsFile m_settings;
    std::unique_ptr<ControllerLink> m_link;
    bool m_firstActivationDone = false;
};

} // namespace darvent
