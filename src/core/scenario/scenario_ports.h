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

enum class PlayerState { Stopped, Playing, Paused };

// The player as the scenario run uses it.
class ScenarioPlayer {
public:
    virtual ~ScenarioPlayer() = default;

    virtual PlayerState state() const = 0;
    // Busy_mp3: a scenario message is pending or playing.
    virtual bool busy() const = 0;
    virtual void clearBusy() = 0;

    // A step's message: current entry := position, the playlist shows it, repeat counter 0,
    // repeat target := repeats, Busy_mp3 := 1, Timer_DelayPlay enabled. The player plays it
    // after the delay, repeats it after each pause and clears Busy_mp3 after the last play.
    // A message that cannot be played (missing file, load or start failure) is reported to
    // the operator and then counts as played: the player clears Busy_mp3, so the run moves on.
    virtual void startMessage(int position, int repeats) = 0;
    // Start of a pass: the current stream stops and the state becomes Stopped; Busy_mp3 and
    // the level meter stay as they are.
    virtual void silence() = 0;
    // The stop operation: the stream stops, state Stopped, Busy_mp3 := 0, one empty
    // level-meter frame.
    virtual void stopPlayback() = 0;
    // Timer_DelayPlay and Timer_PauseMessage disabled.
    virtual void cancelPendingPlays() = 0;
    // The play operation (used to continue a paused stream when the run resumes).
    virtual void play() = 0;

    // ListBox1 and volume disabled, volume at the saved volume + 2 (at most 20), while a
    // step's message plays; the saved volume itself stays.
    virtual void lockForStep() = 0;
    // ListBox1 and volume enabled again.
    virtual void unlockControls() = 0;
    // volume back at the operator's saved volume.
    virtual void restoreVolume() = 0;
};

// The journal events of the scenario run, one function per event; ScenarioJournalLines
// turns them into the journal's message texts.
class ScenarioJournal {
public:
    virtual ~ScenarioJournal() = default;
    virtual void runStarted() = 0;
    virtual void runStopped() = 0;
    virtual void runPaused() = 0;
    virtual void runResumed() = 0;
    // Input g of the source is visited in a pass; consoleText is the item text of
    // SourceOpov (paging console only; empty when no console is selected).
    virtual void sourceContact(Source source, int group, const std::string& consoleText) = 0;
    virtual void stepActivated(Source source, int group, int step) = 0;
};

} // namespace darvent
