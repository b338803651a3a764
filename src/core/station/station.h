// The composition root: one object per subsystem, wired by constructor injection, and the
// main window's life cycle (creation, activation, close) run in its fixed order.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/audio/level_meter_tick.h"
#include "core/audio/player.h"
#include "core/config/settings_file.h"
#include "core/journal/journal.h"
#include "core/link/controller_link.h"
#include "core/modbus/modbus_link.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"
#include "core/shell/shell_services.h"
#include "core/shell/shell_view.h"
#include "core/station/animation_tick.h"
#include "core/station/pending_housekeeping.h"
#include "core/station/station_views.h"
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
    Player& player;
    Journal& journal;
    SettingsFile& settings;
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
    // Window close: the save question, then releasing audio and the journal.
    void close() override;

    bool firstActivationDone() const { return m_firstActivationDone; }
    std::string configPath() const;

    // What the windows may see and do.
    StationViews views();
    const ShellView& shell() const { return m_shell; }
    ShellView& shell() { return m_shell; }

    // For the entry point (device changes, link tracing) and for tests; windows get views().
    ControllerLink& link() { return *m_link; }
    ModbusLink& modbus() { return *m_modbus; }

private:
    class LinkControlsOfLink;

    StationEnvironment m_env;
    ShellView m_shell;
    std::unique_ptr<ControllerLink> m_link;
    std::unique_ptr<LinkControls> m_linkControls;
    std::unique_ptr<ModbusLine> m_modbusLine;
    std::unique_ptr<ModbusLink> m_modbus;
    // Each attaches its own timer handler.
    AnimationTick m_animation;
    PendingHousekeeping m_housekeeping;
    LevelMeterTick m_levelMeter;
    bool m_firstActivationDone = false;
};

} // namespace darvent
