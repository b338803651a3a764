// The player of alert messages: the playlist and its menu, the play, pause and stop
// buttons, the volume, the delay and pause timers of scenario messages, the display tick
// with its play-time labels and level meter, and the end of a stream, handled once in
// one place. It drives an AudioBackend and serves the scenario engine as its ScenarioPlayer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"
#include "core/audio/message_file_dialog.h"
#include "core/audio/message_selector.h"
#include "core/audio/player_controls.h"
#include "core/audio/player_view.h"
#include "core/audio/player.h"
#include "core/audio/playlist.h"
#include "core/audio/sound_output.h"
#include "core/scenario/scenario_ports.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"

namespace darvent {

enum class PlayerState { Stopped = 0, Playing = 1, Paused = 2 };

struct PlayerEnvironment {
    Scheduler& scheduler; // message pause, message delay and level meter timers
    AudioBackend& audio;
    Dialogs& dialogs;
    MessageFileDialog& files;
    std::function<bool(const std::string&)> fileExists;
    std::function<void(const std::string&)> setWindowTitle; // the main window's title
};

class MessagePlayer final : public Player, public ScenarioPlayer, public PlayerControls {
public:
    explicit MessagePlayer(PlayerEnvironment env);
    ~MessagePlayer() override;
    MessagePlayer(const MessagePlayer&) = delete;
    MessagePlayer& operator=(const MessagePlayer&) = delete;

    // Start-up: version check and output (the stored device, or the default in its place).
    // False with the operator's error text when not even the default opens.
    bool initOutput(std::string& error) override;
    // Program end: stop, free the stream, release the output.
    void release() override;
    void setMissingFileReport(std::function<void(const std::string& path)> report) override
    {
        m_missingFileReport = std::move(report);
    }

    // Wiring to the scenario engine and its message selectors (both optional).
    // The animation thread's re-arm of the display tick.
    void restartLevelMeter() { m_meterTimer->start(); }
    void setRunFlagsSource(std::function<ScenarioRunFlags()> source) { m_runFlags = std::move(source); }
    void setMessageSelectors(MessageSelectors* selectors) { m_selectors = selectors; }

    // Operator: the three buttons (with the scenario guard), the playlist and its menu.
    void pressPlay() override;
    void pressPauseResume() override;
    void pressStop() override;
    void selectEntry(int index) override;
    void menu(PlaylistMenuItem item) override;
    void menuPlayFile();
    void menuStopPlayback();
    void menuAddFiles();
    void menuRemoveFile();
    void menuClearList();

    // Track bars: `volume` (0 ... 20), `SetPauseMessage` and `SetDelayPlay` (1 ... 10).
    // Positions outside the range are clamped as a track bar does.
    void setVolumePosition(int position) override;
    void setMessagePause(int seconds) override;
    void setPlayDelay(int seconds) override;
    // Saved volume := the track bar position (window activation, settings load).
    void rememberVolume() { m_savedVolume = m_view.volume(); }

    // Settings load and save: the playlist is emptied, refilled entry by entry, and its
    // first entry selected and made the current file. An entry whose file is not there is
    // kept in its place, marked missing.
    void clearPlaylist() { menuClearList(); }
    void appendPlaylistEntry(const std::string& path, bool present = true);
    void selectFirstEntry();
    const std::vector<std::string>& playlistPaths() const { return m_playlist.paths(); }

    // Timer_MusicVisualiz: times, volume, end check, level meter.
    void displayTick();
    // The playlist check's tick: every entry's file looked for again, the marks of the list
    // and the selectors redrawn where one changed.
    void refreshMissingMarks();

    // ScenarioPlayer
    bool busy() const override { return m_busy; }
    void startScenarioMessage(int position, int repeats) override;
    void silenceForPass() override;
    void stopForScenarioStop() override;
    void stopForScenarioPause() override;
    void resumeForScenario() override;
    void lockForStep() override;
    void restoreSavedVolume() override;
    void unlockControls() override;

    PlayerState state() const { return m_state; }
    StreamHandle channel() const { return m_channel; }
    int currentEntry() const { return m_currentEntry; }
    const std::string& currentFile() const { return m_currentFile; }
    int repeatCounter() const { return m_repeatCounter; }
    int repeatTarget() const { return m_repeatTarget; }
    int savedVolume() const { return m_savedVolume; }
    const Playlist& playlist() const { return m_playlist; }
    PlayerView& view() { return m_view; }
    const PlayerView& view() const { return m_view; }
    // The output it plays on: the operator's choice of device.
    SoundOutput& output() { return m_output; }

private:
    enum class Origin { Operator, Scenario };

    ScenarioRunFlags runFlags() const { return m_runFlags ? m_runFlags() : ScenarioRunFlags{}; }
    bool buttonsAccepted() const;
    // (Re)loads the current file unless paused and starts or resumes it; false after a
    // failure, which the operator has been shown.
    bool playOperation(Origin origin);
    void failScenarioPlay(Origin origin);
    // Stop button, menu stop, scenario stop: Stopped, Busy_mp3 0, one empty meter frame.
    void stopOperation();
    void cancelScenarioTimers();
    void handleStreamEnd(StreamHandle stream);
    // Nothing plays now: a change of sound output waiting for that is made.
    void outputIdle() { m_output.playerIdle(); }
    void dropStream();
    void meterFrame(const Spectrum& magnitudes);
    void showPlaylist();
    // The file of a play was looked for: its entries' marks follow what was found.
    void noteFileFound(const std::string& path, bool found);
    void selectPosition(int position);

    PlayerEnvironment m_env;
    PlayerView m_view;
    SoundOutput m_output;
    Playlist m_playlist;
    std::function<ScenarioRunFlags()> m_runFlags;
    MessageSelectors* m_selectors = nullptr;
    TimerHandle m_delayTimer;
    TimerHandle m_pauseTimer;
    TimerHandle m_meterTimer;
    TimerHandle m_checkTimer;
    std::function<void(const std::string&)> m_missingFileReport;

    PlayerState m_state = PlayerState::Stopped;
    StreamHandle m_channel = 0;
    std::string m_currentFile;
    int m_currentEntry = 0;
    bool m_busy = false;
    int m_repeatCounter = 0;
    int m_repeatTarget = 0;
    int m_savedVolume = kVolumeInitial;
    bool m_outputOpen = false;
};

} // namespace darvent
