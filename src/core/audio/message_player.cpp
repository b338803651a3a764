/*
 * Plays playlist messages one stream at a time, for the operator and for scenario runs. Both ways
 * lead to playOperation, which continues a paused stream or loads m_currentFile anew;
 * handleStreamEnd then decides whether a repeat, the next entry or nothing follows. A scenario
 * message passes through the delay timer first and the pause timer between repeats, and m_busy
 * stays set until it is over or given up. m_state and m_channel describe the current stream and
 * have to change in step with the back end, since the display tick and the end notification both
 * rely on them.
 */
#include "core/audio/message_player.h"

#include <algorithm>
#include <filesystem>

#include "core/timing/timer_table.h"

namespace darvent {

std::string pauseMessageCaption(int seconds)
{
    return "Пауза между повторами сообщ. = " + std::to_string(seconds) + " с.";
}

std::string delayPlayCaption(int seconds)
{
    return "Задержка воспроизведения сообщ. = " + std::to_string(seconds) + " с.";
}

MessagePlayer::MessagePlayer(PlayerEnvironment env) : m_env(std::move(env)), m_output(m_env.audio)
{
    // Through these callbacks the output learns whether the player is stopped (a paused message
    // does not count as that) and has the loaded stream freed by the player, which clears
    // m_channel along with it.
    m_output.setPlayerSide(
        SoundOutput::PlayerSide{[this] { return m_state == PlayerState::Stopped; }, [this] { dropStream(); }});
    if (!m_env.fileExists) {
        // With an error_code the check does not throw: a path that cannot be examined counts as
        // missing.
        m_env.fileExists = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_regular_file(path, error);
        };
    }
    Scheduler& scheduler = m_env.scheduler;
    // Both message timers are one-shot: the tick disables its timer, then plays.
    m_delayTimer = scheduler.claim(StationTimer::MessageDelay, [this] {
        m_delayTimer->stop();
        playOperation(Origin::Scenario);
    });
    m_pauseTimer = scheduler.claim(StationTimer::MessagePause, [this] {
        m_pauseTimer->stop();
        playOperation(Origin::Scenario);
    });
    m_meterTimer = scheduler.claim(StationTimer::LevelMeter, [this] { displayTick(); });
    m_checkTimer = scheduler.claim(StationTimer::PlaylistCheck, [this] { refreshMissingMarks(); });
    // The setters write these intervals only on a change, so the first values are taken from the
    // view here, seconds turned into milliseconds.
    m_pauseTimer->setInterval(m_view.messagePauseSeconds() * 1000);
    m_delayTimer->setInterval(m_view.playDelaySeconds() * 1000);
    m_env.audio.setEndHandler([this](StreamHandle stream) { handleStreamEnd(stream); });
}

MessagePlayer::~MessagePlayer()
{
    // The handler holds this object's address, so it must not stay in the back end after the
    // player is gone.
    m_env.audio.setEndHandler({});
}

bool MessagePlayer::initOutput(std::string& error)
{
    error.clear();
    switch (m_output.open()) {
    case AudioInitResult::Ok:
        m_outputOpen = true;
        return true;
    case AudioInitResult::WrongVersion:
        error = player_text::kWrongVersion;
        return false;
    case AudioInitResult::InitFailed:
        error = player_text::kInitFailed;
        return false;
    }
    // Reached only with a value outside the enumeration.
    error = player_text::kInitFailed;
    return false;
}

void MessagePlayer::release()
{
    // A second call, or one without an open output, does nothing.
    if (!m_outputOpen)
        return;
    if (m_channel != 0) {
        m_env.audio.stop(m_channel);
        m_env.audio.freeStream(m_channel);
    }
    m_channel = 0;
    m_state = PlayerState::Stopped;
    m_env.audio.release();
    m_output.closed();
    m_outputOpen = false;
}

// Leaves m_state alone; playOperation sets it right after the call.
void MessagePlayer::dropStream()
{
    if (m_channel != 0) {
        m_env.audio.stop(m_channel);
        m_env.audio.freeStream(m_channel);
    }
    m_channel = 0;
}

// The play, pause and stop buttons work outside a run or while it is paused; the menu commands do
// not ask this.
bool MessagePlayer::buttonsAccepted() const
{
    const ScenarioRunFlags flags = runFlags();
    return !flags.active || flags.paused;
}

// A paused player skips the file check and the loading and goes straight to play. In any other
// state the current file is looked up and loaded as a new stream, so a caller that wants a start
// from the beginning sets the state to Stopped first.
bool MessagePlayer::playOperation(Origin origin)
{
    if (m_state != PlayerState::Paused) {
        if (m_env.setWindowTitle)
            m_env.setWindowTitle(m_currentFile);
        const bool found = !m_currentFile.empty() && m_env.fileExists(m_currentFile);
        // The list's mark follows this look at the disk at once, without waiting for the next
        // playlist check.
        if (!m_currentFile.empty())
            noteFileFound(m_currentFile, found);
        if (!found) {
            // A file named in the list but not there is the installation's fault, not the
            // operator's: the journal keeps which one it was.
            if (!m_currentFile.empty() && m_missingFileReport)
                m_missingFileReport(m_currentFile);
            m_env.dialogs.inform(player_text::kFileMissing, DialogIcon::None);
            failScenarioPlay(origin);
            return false;
        }
        dropStream();
        // The old stream is gone: a player without a stream is not playing anything, and
        // a change of output waiting for that is made before the new stream is loaded.
        m_state = PlayerState::Stopped;
        outputIdle();
        m_channel = m_env.audio.createStream(m_currentFile);
        if (m_channel == 0) {
            m_env.dialogs.inform(player_text::kLoadFailed, DialogIcon::None);
            failScenarioPlay(origin);
            return false;
        }
    }
    // Without restart the one call serves both cases: a new stream starts at its beginning and a
    // paused one continues where it stood.
    if (!m_env.audio.play(m_channel, false)) {
        m_env.dialogs.inform(player_text::kPlayFailed, DialogIcon::None);
        failScenarioPlay(origin);
        return false;
    }
    m_state = PlayerState::Playing;
    return true;
}

void MessagePlayer::failScenarioPlay(Origin origin)
{
    // A scenario message that cannot play counts as played, so the pass goes on.
    if (origin == Origin::Scenario)
        m_busy = false;
}

// Gives up the scenario message too by clearing m_busy, but leaves the delay and pause timers to
// cancelScenarioTimers. The stream stays loaded until the next play or a release drops it.
void MessagePlayer::stopOperation()
{
    m_env.audio.stop(m_channel);
    m_state = PlayerState::Stopped;
    m_busy = false;
    // One silent frame starts the sinking; the display ticks in the stopped state carry it on.
    meterFrame(Spectrum{});
    outputIdle();
}

void MessagePlayer::cancelScenarioTimers()
{
    m_pauseTimer->stop();
    m_delayTimer->stop();
}

void MessagePlayer::handleStreamEnd(StreamHandle stream)
{
    // One end per stream: a stream that is no longer current, or an end already handled
    // (by the display tick or an earlier notification), changes nothing.
    if (stream == 0 || stream != m_channel || m_state != PlayerState::Playing)
        return;
    m_env.audio.stop(m_channel);
    m_state = PlayerState::Stopped;
    outputIdle();

    const ScenarioRunFlags flags = runFlags();
    if (flags.active && !flags.paused) {
        // Only a scenario message is counted; a run never plays the playlist through.
        if (!m_busy)
            return;
        // With a target of 3, the first two ends start the pause timer, whose tick loads and plays
        // the file again, and the third clears m_busy.
        ++m_repeatCounter;
        if (m_repeatCounter >= m_repeatTarget)
            m_busy = false;
        else
            m_pauseTimer->start();
        return;
    }
    // Outside a run, or in a paused one, the list plays through: with three entries, the end of
    // entry 0 starts entry 1, and the end of entry 2 starts nothing. A next entry that cannot play
    // ends the sequence there.
    if (m_currentEntry >= -1 && m_currentEntry < m_playlist.size() - 1) {
        ++m_currentEntry;
        m_currentFile = m_playlist.path(m_currentEntry);
        selectPosition(m_currentEntry);
        playOperation(Origin::Operator);
    }
}

// The view's own meter value is the previous frame, so each call sinks the marks by one step.
void MessagePlayer::meterFrame(const Spectrum& magnitudes) { m_view.levelMeter.set(nextMeterFrame(m_view.levelMeter(), magnitudes)); }

void MessagePlayer::showPlaylist()
{
    m_view.playlistMissing.set(m_playlist.missingMarks());
    m_view.playlistLines.set(m_playlist.lines());
}

void MessagePlayer::noteFileFound(const std::string& path, bool found)
{
    // An unchanged mark ends here, which spares the list and the selectors a refresh on every
    // play.
    if (!m_playlist.markPath(path, !found))
        return;
    showPlaylist();
    if (m_selectors)
        m_selectors->setMissingMessages(m_playlist.missingMarks());
}

void MessagePlayer::refreshMissingMarks()
{
    bool changed = false;
    for (int i = 0; i < m_playlist.size(); ++i) {
        const std::string& path = m_playlist.paths()[static_cast<std::size_t>(i)];
        const bool missing = !m_env.fileExists(path);
        // markPath stands to the left of the "or" so that it still runs once changed is true; the
        // other way round, entries after the first change would keep their old marks.
        if (missing != m_playlist.missing(i))
            changed = m_playlist.markPath(path, missing) || changed;
    }
    if (!changed)
        return;
    showPlaylist();
    if (m_selectors)
        m_selectors->setMissingMessages(m_playlist.missingMarks());
}

// Moves only the highlight, and a position outside the list clears it; selectEntry ignores such a
// position and also changes what plays next.
void MessagePlayer::selectPosition(int position)
{
    m_view.playlistSelection.set(position >= 0 && position < m_playlist.size() ? position : -1);
}

// --- operator -------------------------------------------------------------------------

void MessagePlayer::pressPlay()
{
    // A paused message continues, because playOperation keeps its stream. While one plays the
    // press is ignored; otherwise it would load the file again from the start.
    if (buttonsAccepted() && m_state != PlayerState::Playing)
        playOperation(Origin::Operator);
}

void MessagePlayer::pressPauseResume()
{
    if (!buttonsAccepted())
        return;
    if (m_state == PlayerState::Paused) {
        playOperation(Origin::Operator);
    } else if (m_state == PlayerState::Playing) {
        m_env.audio.pause(m_channel);
        m_state = PlayerState::Paused;
    }
}

void MessagePlayer::pressStop()
{
    if (buttonsAccepted() && m_state != PlayerState::Stopped)
        stopOperation();
}

// A message already playing goes on; the choice sets the file loaded next and the place from which
// the list plays through.
void MessagePlayer::selectEntry(int index)
{
    if (index < 0 || index >= m_playlist.size())
        return;
    m_currentEntry = index;
    m_currentFile = m_playlist.path(index);
    m_view.playlistSelection.set(index);
}

void MessagePlayer::menu(PlaylistMenuItem item)
{
    switch (item) {
    case PlaylistMenuItem::PlayFile:
        menuPlayFile();
        break;
    case PlaylistMenuItem::StopPlayback:
        menuStopPlayback();
        break;
    case PlaylistMenuItem::AddFiles:
        menuAddFiles();
        break;
    case PlaylistMenuItem::RemoveFile:
        menuRemoveFile();
        break;
    case PlaylistMenuItem::ClearList:
        menuClearList();
        break;
    }
}

void MessagePlayer::menuPlayFile()
{
    // Without a valid selection m_currentFile stays as it was, so the last file chosen, played or
    // added is used.
    const int selected = m_view.playlistSelection();
    if (selected >= 0 && selected < m_playlist.size()) {
        m_currentEntry = selected;
        m_currentFile = m_playlist.path(selected);
    }
    // Always from the beginning, also when paused.
    m_state = PlayerState::Stopped;
    playOperation(Origin::Operator);
}

void MessagePlayer::menuStopPlayback()
{
    if (m_state != PlayerState::Stopped)
        stopOperation();
}

void MessagePlayer::menuAddFiles()
{
    // With three entries and two files chosen, the position starts at 3 and ends at 5, the new
    // size. That lies past the last entry, so the end of a playing message finds no next one.
    m_currentEntry = m_playlist.size();
    const std::vector<std::string> chosen =
        m_env.files.chooseFiles(player_text::kOpenTitle, player_text::kOpenFilterName, player_text::kOpenPattern);
    if (chosen.empty())
        return;
    for (const std::string& path : chosen) {
        m_playlist.append(path);
        m_currentFile = path;
        ++m_currentEntry;
    }
    showPlaylist();
    if (m_selectors) {
        m_selectors->setMessageCount(m_playlist.size());
        m_selectors->setMissingMessages(m_playlist.missingMarks());
    }
}

void MessagePlayer::menuRemoveFile()
{
    const int selected = m_view.playlistSelection();
    if (selected < 0 || selected >= m_playlist.size())
        return;
    m_playlist.removeAt(selected);
    showPlaylist();
    m_view.playlistSelection.set(-1);
    // The entries behind the removed one have moved up, so the old position and file no longer
    // fit. A position past the end keeps the list from playing on, and the cleared file makes Play
    // need a new choice.
    m_currentEntry = m_playlist.size();
    m_currentFile.clear();
    if (m_selectors) {
        m_selectors->setMessageCount(m_playlist.size());
        m_selectors->setMissingMessages(m_playlist.missingMarks());
    }
}

// A playing message is not stopped. Its end starts nothing more, because an empty list has no next
// entry whatever m_currentEntry still holds.
void MessagePlayer::menuClearList()
{
    m_playlist.clear();
    showPlaylist();
    m_view.playlistSelection.set(-1);
    m_currentFile.clear();
    if (m_selectors)
        m_selectors->clearMessages();
}

void MessagePlayer::setVolumePosition(int position)
{
    position = std::clamp(position, 0, kVolumeMax);
    // Only the view changes here; displayTick passes the level to the stream while it plays.
    m_view.volume.set(position);
    // A scenario raises the volume for its steps; the operator's own level is kept.
    if (!runFlags().active)
        m_savedVolume = position;
}

void MessagePlayer::setMessagePause(int seconds)
{
    seconds = std::clamp(seconds, kPauseDelayMin, kPauseDelayMax);
    m_view.messagePauseSeconds.set(seconds);
    m_view.pauseCaption.set(pauseMessageCaption(seconds));
    m_pauseTimer->setInterval(seconds * 1000);
}

void MessagePlayer::setPlayDelay(int seconds)
{
    seconds = std::clamp(seconds, kPauseDelayMin, kPauseDelayMax);
    m_view.playDelaySeconds.set(seconds);
    m_view.delayCaption.set(delayPlayCaption(seconds));
    m_delayTimer->setInterval(seconds * 1000);
}

void MessagePlayer::appendPlaylistEntry(const std::string& path, bool present)
{
    m_playlist.append(path, !present);
    showPlaylist();
    if (m_selectors) {
        m_selectors->setMessageCount(m_playlist.size());
        m_selectors->setMissingMessages(m_playlist.missingMarks());
    }
}

void MessagePlayer::selectFirstEntry()
{
    if (m_playlist.empty())
        return;
    m_currentFile = m_playlist.path(0);
    m_view.playlistSelection.set(0);
}

// --- display tick ---------------------------------------------------------------------

void MessagePlayer::displayTick()
{
    // One run per re-arm, as in LevelMeterTick, whose place this tick takes.
    m_meterTimer->stop();
    switch (m_state) {
    case PlayerState::Playing:
        m_view.elapsedTime.set(formatPlayTime(m_env.audio.positionSeconds(m_channel)));
        m_view.totalTime.set(formatPlayTime(m_env.audio.lengthSeconds(m_channel)));
        // The cast makes this a floating-point division, giving the 0.0 to 1.0 the back end
        // expects. Setting it on every tick also brings a new stream to the current level.
        m_env.audio.setVolume(m_channel, static_cast<float>(m_view.volume()) / kVolumeMax);
        if (m_env.audio.activity(m_channel) == StreamActivity::Stopped) {
            // Ended before its notification arrived: the same handling, once.
            handleStreamEnd(m_channel);
            // If the end has started the next entry, m_channel already names the new stream and
            // its spectrum is shown; otherwise the next tick lets the meter sink.
            if (m_state != PlayerState::Playing)
                return;
        }
        meterFrame(m_env.audio.spectrum(m_channel));
        return;
    case PlayerState::Stopped:
        meterFrame(Spectrum{});
        return;
    // A paused message keeps its times and meter heights as they stand.
    case PlayerState::Paused:
        return;
    }
}

// --- scenario -------------------------------------------------------------------------

void MessagePlayer::startScenarioMessage(int position, int repeats)
{
    m_currentEntry = position;
    selectPosition(position);
    m_currentFile = m_playlist.path(position);
    m_repeatCounter = 0;
    // Zero or negative repeats still play the message once.
    m_repeatTarget = std::max(1, repeats);
    // Set before the delay starts, so the message counts as unfinished while it waits, through
    // every repeat and the pauses between them.
    m_busy = true;
    m_delayTimer->start();
}

// Silences the player without touching m_busy or the timers, unlike stopOperation. With the state
// at Stopped, a late end notification is ignored and the next play loads its file anew.
void MessagePlayer::silenceForPass()
{
    if (m_channel != 0)
        m_env.audio.stop(m_channel);
    m_state = PlayerState::Stopped;
    outputIdle();
}

void MessagePlayer::stopForScenarioStop()
{
    if (m_state != PlayerState::Stopped)
        stopOperation();
    // Cancelled in every state: between repeats the player is already stopped, yet the pause timer
    // would still start the message again.
    cancelScenarioTimers();
    // Also a message still waiting for its delay or pause is given up.
    m_busy = false;
}

void MessagePlayer::stopForScenarioPause()
{
    if (m_state == PlayerState::Playing) {
        stopOperation();
        cancelScenarioTimers();
    } else if (m_busy) {
        // A message waiting for its delay or pause counts as done, as a playing one does;
        // otherwise it would sound during the pause and hold the resumed run forever.
        cancelScenarioTimers();
        m_busy = false;
    }
}

// The operator may have used the buttons while the run was paused. What is playing is stopped, and
// a paused message continues as the operator's, so a failure to play leaves m_busy alone.
void MessagePlayer::resumeForScenario()
{
    if (m_state == PlayerState::Playing) {
        stopOperation();
        cancelScenarioTimers();
    } else if (m_state == PlayerState::Paused) {
        playOperation(Origin::Operator);
    }
}

// m_savedVolume is only read here, so restoreSavedVolume brings back the operator's exact level
// after the step. A saved level of 10 plays at 12, unless kVolumeMax is lower.
void MessagePlayer::lockForStep()
{
    m_view.playlistEnabled.set(false);
    m_view.volumeEnabled.set(false);
    // The step's level is the scenario's, never the operator's saved one, whatever the run
    // flags say at this moment.
    m_view.volume.set(std::min(m_savedVolume + 2, kVolumeMax));
}

void MessagePlayer::restoreSavedVolume() { m_view.volume.set(m_savedVolume); }

// The volume is not restored here; that takes a separate call of restoreSavedVolume.
void MessagePlayer::unlockControls()
{
    m_view.playlistEnabled.set(true);
    m_view.volumeEnabled.set(true);
}

} // namespace darvent
