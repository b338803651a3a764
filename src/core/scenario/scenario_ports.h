// What the scenario engine needs from the rest of the station, as narrow interfaces: the
// contact inputs, the player's scenario operations and the journal's scenario events.
// The station wires them to the status block, the ModBus input byte, the player and the
// journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/scenario/scenario_source.h"

namespace darvent {

// What the player reads of the run to guard its buttons and count the plays of a
// scenario message.
struct ScenarioRunFlags {
    bool active = false; // a scenario run is active
    bool paused = false; // ... and paused
};

// The contact bytes the scenarios read, and the one place they are written apart from the
// controller link: the substitution of simulated contacts.
class ScenarioInputs {
public:
    virtual ~ScenarioInputs() = default;
    // A byte of the status block of the controller's last status frame (322, 323, 325).
    virtual std::uint8_t statusByte(std::size_t offset) const = 0;
    virtual void substituteStatusByte(std::size_t offset, std::uint8_t value) = 0;
    // The ModBus input byte: bit g-1 = the input of ModBus group g.
    virtual std::uint8_t modbusInputByte() const = 0;
    // The BROADCAST lamp Shape514 is lit: the operator switched broadcast on.
    virtual bool broadcastOn() const = 0;
};

// The player as the scenario run uses it. The run decides when; the player knows how
// (what it stops, which of its timers it cancels, what its controls do).
class ScenarioPlayer {
public:
    virtual ~ScenarioPlayer() = default;

    // Busy_mp3: a scenario message is waiting for its delay or pause, or playing.
    virtual bool busy() const = 0;

    // A step's message: playlist position `position` (0-based) is selected and made the
    // current file, the repeat counter starts at 0 with the target `repeats` (1 ... 5),
    // Busy_mp3 := 1 and the delay before playback starts. The player plays it after the
    // delay, again after each pause, and clears Busy_mp3 after the last play. A message
    // that cannot be played (missing file, load or start failure) is reported to the
    // operator and counts as played: Busy_mp3 clears, so the pass goes on.
    virtual void startScenarioMessage(int position, int repeats) = 0;
    // Start of a pass: the sound stops and the player is Stopped; Busy_mp3 and the level
    // meter stay as they are.
    virtual void silenceForPass() = 0;
    // The run stops: a playing or paused stream stops (one empty level-meter frame), the
    // delay and the pause between plays are cancelled, and Busy_mp3 is 0 in every case.
    virtual void stopForScenarioStop() = 0;
    // The run pauses: a playing message stops, a message waiting for its delay or pause is
    // cancelled; either way the interrupted step counts as done (Busy_mp3 0).
    virtual void stopForScenarioPause() = 0;
    // The run resumes: a file the operator played during the pause stops; one the operator
    // paused continues.
    virtual void resumeForScenario() = 0;

    // A step executes: ListBox1 and volume disabled, volume at the saved volume + 2 (at
    // most 20); the saved volume itself stays.
    virtual void lockForStep() = 0;
    // volume back at the operator's saved volume (end of a pass, pause, stop).
    virtual void restoreSavedVolume() = 0;
    // ListBox1 and volume accept the operator again (idle tick, pause, stop).
    virtual void unlockControls() = 0;
};

// The journal events of the scenario run, one function per event; the journal turns
// them into its message texts.
class ScenarioEventJournal {
public:
    virtual ~ScenarioEventJournal() = default;
    virtual void runStarted() = 0;
    virtual void runStopped() = 0;
    virtual void runPaused() = 0;
    virtual void runResumed() = 0;
    // Input g of the source is visited in a pass; consoleText is the item text of
    // SourceOpov (paging console only; empty when no console is selected).
    virtual void sourceContact(Source source, int group, const std::string& consoleText) = 0;
    virtual void stepActivated(Source source, int group, int step) = 0;
    // The simulation panels were shown: simulated contacts replace the real ones until they
    // are hidden again.
    virtual void inputSimulationOn() = 0;
    virtual void inputSimulationOff() = 0;
};

} // namespace darvent
