// What the scenario engine asks of the player, and what the player asks of the engine.
// The engine starts a step's message and waits while busy() is true; it silences, stops
// and locks the player at the points of a run. The player reads the run flags to guard
// its buttons and to count the plays of a scenario message.
#pragma once

namespace darvent {

struct ScenarioRunFlags {
    bool active = false; // a scenario run is active
    bool paused = false; // ... and paused
};

class ScenarioPlayback {
public:
    virtual ~ScenarioPlayback() = default;

    // Busy_mp3: a scenario message is waiting for its delay or pause, or playing.
    virtual bool busy() const = 0;

    // Plays playlist position `position` (0-based) `repeats` times (1 ... 5): it is
    // selected in the playlist and made the current file, Busy_mp3 is set and the delay
    // before playback starts. Busy_mp3 clears after the last play, or at once with the
    // player's message box when the file cannot be played.
    virtual void startScenarioMessage(int position, int repeats) = 0;

    // Start of a pass: the sound stops and the player is Stopped; nothing else changes.
    virtual void silenceForPass() = 0;

    // The run stops: the sound stops, the delay and the pause are cancelled, Busy_mp3 is 0.
    virtual void stopForScenarioStop() = 0;
    // The run pauses: a playing message stops and a waiting one is cancelled; either way
    // the interrupted step counts as done (Busy_mp3 0). A paused file stays paused.
    virtual void stopForScenarioPause() = 0;
    // The run resumes: a file the operator played during the pause stops; one the
    // operator paused continues.
    virtual void resumeForScenario() = 0;

    // A step executes: the playlist and the volume control are disabled and the volume is
    // raised two steps above the operator's saved volume (at most 20).
    virtual void lockForStep() = 0;
    // The volume returns to the operator's saved volume (end of a pass, pause, stop).
    virtual void restoreSavedVolume() = 0;
    // The playlist and the volume control accept the operator again (idle tick, pause, stop).
    virtual void unlockControls() = 0;
};

} // namespace darvent
