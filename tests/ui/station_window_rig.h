// The main window as the station program builds it: a station on the simulated
// installation, with a real message player on the console page and the settings job's
// progress in the status strip.
#pragma once

#include <QApplication>

#include <memory>

#include "../core/fake_audio_backend.h"
#include "core/audio/message_player.h"
#include "core/config/settings_job.h"
#include "support/scripted_dialogs.h"
#include "support/sim_station.h"
#include "ui/main_window.h"

namespace darvent::test {

class NoMessageFiles final : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

struct StationWindowRig {
    StationWindowRig()
    {
        created = sim.station.create();
        StationViews views = sim.station.views();
        views.player = &player.view();
        views.playerControls = &player;
        views.soundOutput = &player.output().view();
        views.soundOutputControls = &player.output();
        views.settingsProgress = &progress;
        window = std::make_unique<MainWindow>(views);
    }

    SimStation sim;
    bool created = false;
    // The player runs on timers of its own; they exist before it is made.
    ManualScheduler playerScheduler;
    bool playerTimersMade = (playerScheduler.createStationTimers(), true);
    FakeAudioBackend audio{[this] { return playerScheduler.now(); }};
    ScriptedDialogs dialogs;
    NoMessageFiles files;
    MessagePlayer player{PlayerEnvironment{playerScheduler, audio, dialogs, files,
                                           [](const std::string&) { return true; }, [](const std::string&) {}}};
    SettingsProgress progress;
    std::unique_ptr<MainWindow> window;
};

// Lets shows, resizes and the layouts they set off run to their end.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace darvent::test
