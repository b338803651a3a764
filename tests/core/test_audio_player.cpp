// The message player against a fake back end in virtual time: states, buttons and their
// scenario guard, the playlist and its menu, the one place where a stream's end is
// handled, the scenario message with delay, repeats and pause, and the display tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/audio/message_player.h"
#include "core/timing/timer_table.h"
#include "fake_audio_backend.h"
#include "support/station_fakes.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

// Stands in for the file dialog. A test queues paths in `next` and the player collects them
// through chooseFiles. One queued answer serves one call, so a second call without new paths gets
// an empty list, just as a cancelled dialog would give.
class ScriptedFiles : public MessageFileDialog {
public:
    std::vector<std::string> next;
    // One "title|filter|pattern" entry per call, so a single string comparison checks all three
    // arguments at once.
    std::vector<std::string> titles;
    std::vector<std::string> chooseFiles(const std::string& title, const std::string& filterName,
                                         const std::string& pattern) override
    {
        titles.push_back(title + "|" + filterName + "|" + pattern);
        // Hands the queue over and leaves it empty, so paths from one add cannot leak into the
        // next dialog.
        return std::exchange(next, {});
    }
};

// 128 selectors would behave alike; three show every rule.
class SelectorTable : public MessageSelectors {
public:
    // Each selector keeps its own choice. Tests set and read `selected` here directly, while the
    // player reaches the selectors through the three overrides below.
    MessageSelectorModel selectors[3];
    // A new count can cost a selector its choice: going from four messages to three turns index 3
    // into -1, while index 2 stays as it is.
    void setMessageCount(int count) override
    {
        for (auto& s : selectors)
            s.setCount(count);
    }
    void clearMessages() override
    {
        for (auto& s : selectors)
            s.clear();
    }
    // One flag per playlist entry, in playlist order; all selectors get the same flags because
    // they list the same messages.
    void setMissingMessages(const std::vector<bool>& missing) override
    {
        for (auto& s : selectors)
            s.missing.set(missing);
    }
};

// Everything one player needs; tables of cases build one per row.
struct PlayerRig {
    // Wires a player to fakes that all live in this object. The station timers are created before
    // the player is built, and the callbacks capture `this`, so the rig has to stay where it was
    // constructed.
    PlayerRig()
    {
        scheduler.createStationTimers();
        player =
            std::make_unique<MessagePlayer>(PlayerEnvironment{scheduler, audio, dialogs, files,
                                                              [this](const std::string& p) {
                                                                  // Counting the look-ups lets a test prove that no
                                                                  // file is looked for between two slow checks.
                                                                  ++looks;
                                                                  return existing.count(p) > 0;
                                                              },
                                                              [this](const std::string& t) { titles.push_back(t); }});
        // The player asks for the flags through this callback, so a test changes the run by
        // assigning `run` and need not tell the player.
        player->setRunFlagsSource([this] { return run; });
        player->setMessageSelectors(&selectors);
    }

    // A file that exists and loads, `ms` long.
    std::string file(const std::string& name, std::int64_t ms = 1000)
    {
        const std::string path = "/msg/" + name;
        // Existence and loadability are separate facts: `existing` answers the player's look-up,
        // `lengthsMs` lets the fake load the file. A path in the first but not in the second is a
        // file that exists and does not decode.
        existing.insert(path);
        audio.lengthsMs[path] = ms;
        return path;
    }
    // Adds files the way the operator does, through the dialog and the menu. Afterwards the
    // current entry stands one past the end of the list, which is why most tests call selectEntry
    // before they play. An empty list acts as a cancelled dialog.
    void add(const std::vector<std::string>& paths)
    {
        files.next = paths;
        player->menuAddFiles();
    }
    // Virtual time in 10 ms steps; the re-arm thread enables the display tick every 50 ms
    // when `rearm` is set.
    void runFor(std::int64_t ms, bool rearm = false)
    {
        // A length that is no multiple of 10 is rounded up: 15 gives the steps t = 0 and t = 10,
        // so 20 ms pass.
        for (std::int64_t t = 0; t < ms; t += 10) {
            // Timers due in this step fire before the fake output is polled and its ends are
            // delivered. Swapping the calls would change which of the two notices the end of a
            // stream first.
            scheduler.advance(10);
            audio.poll();
            audio.deliverEnds();
            // The display tick disarms itself after firing, so without `rearm` no ticks follow and
            // the end notification is what moves the player on. The test is on absolute virtual
            // time, not on time since the call: a run that stops at 9800 ms leaves the timer
            // freshly armed and not yet fired.
            if (rearm && scheduler.now() % 50 == 0)
                TimerProbe{scheduler}.timer(StationTimer::LevelMeter).start();
        }
    }
    // Texts of the boxes in the order shown. Comparing the whole list also catches a box too many.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs.shown)
            texts.push_back(shown.text);
        return texts;
    }
    // Path of the sounding stream, or an empty string when the handle is 0, meaning nothing plays.
    // This asks the back end and not the player, so it proves what would be heard.
    std::string playingPath() const
    {
        const StreamHandle h = audio.playing();
        return h ? audio.streams.at(h).path : std::string();
    }

    // A copy would share callbacks that point into the original rig; deleting the copy constructor
    // also keeps the rig from being moved.
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    ManualScheduler scheduler;
    // Takes its time from the scheduler, so stream positions and timers advance together and a
    // test needs no real waiting.
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    ScriptedDialogs dialogs;
    ScriptedFiles files;
    SelectorTable selectors;
    std::set<std::string> existing;
    int looks = 0; // file look-ups
    // Window titles sent by the player, in order; the requests made to the file dialog are in
    // `files.titles`.
    std::vector<std::string> titles;
    // Two flags, active then paused. A default value means no scenario is running, hence the `run
    // = {}` after a stop.
    ScenarioRunFlags run;
    // Declared last so that it is destroyed first, while the scheduler, the back end and the
    // selectors it was given still exist.
    std::unique_ptr<MessagePlayer> player;
};

// Tests use the rig's members as their own. Table tests build a separate PlayerRig per row
// instead, so stream numbers and logs start afresh.
class PlayerTest : public testing::Test, public PlayerRig {};

TEST_F(PlayerTest, StartUpMapsBackEndFailuresToTheOperatorsTexts)
{
    const struct {
        AudioInitResult result;
        bool ok;
        const char* text;
    } cases[] = {
        {AudioInitResult::Ok, true, ""},
        {AudioInitResult::WrongVersion, false, "Не корректная версия BASS.DLL"},
        {AudioInitResult::InitFailed, false, "Ошибка инициализация аудио"},
    };
    for (const auto& c : cases) {
        audio.initResult = c.result;
        // Filled beforehand so that the successful row proves the text is cleared and not just
        // left alone.
        std::string error = "stale";
        EXPECT_EQ(player->initOutput(error), c.ok);
        EXPECT_EQ(error, c.text);
    }
}

TEST_F(PlayerTest, PlayWithAnEmptyPlaylistSaysTheFileDoesNotExist)
{
    player->pressPlay();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Файл не существует"});
    EXPECT_EQ(dialogs.shown[0].kind, "inform"); // never blocks the timers behind it
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    EXPECT_EQ(audio.count("create "), 0);
    // The empty log shows that the missing file is noticed before anything is asked of the back
    // end.
    EXPECT_TRUE(audio.log.empty());
}

// A playable file is on the list, so it is the Stopped state, not an empty playlist, that makes
// these three calls do nothing.
TEST_F(PlayerTest, PauseResumeAndStopWhileStoppedDoNothing)
{
    add({file("a.mp3")});
    player->pressPauseResume();
    player->pressStop();
    player->menuStopPlayback();
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    EXPECT_TRUE(audio.log.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

// Each row: how the player is brought into a state, one event, the state after it and
// what the back end was asked to do by that event.
TEST_F(PlayerTest, StateTable)
{
    enum class From { Stopped, Playing, Paused };
    const struct {
        const char* what;
        From from;
        // Takes the rig as a parameter because every row runs on a new one.
        std::function<void(PlayerRig&)> event;
        PlayerState to;
        // The exact calls in order. Handles count up from 1. A plain stop logs "stop 1" and keeps
        // the stream loaded, whereas starting again from the menu logs "stop 1", "free 1", a
        // create, and then "play 2" for the new stream.
        std::vector<std::string> calls;
    } rows[] = {
        {"play from Stopped loads anew",
         From::Stopped,
         [](PlayerRig& t) { t.player->pressPlay(); },
         PlayerState::Playing,
         {"create /msg/a.mp3", "play 1"}},
        {"pause button while Playing",
         From::Playing,
         [](PlayerRig& t) { t.player->pressPauseResume(); },
         PlayerState::Paused,
         {"pause 1"}},
        {"play button while Playing does nothing",
         From::Playing,
         [](PlayerRig& t) { t.player->pressPlay(); },
         PlayerState::Playing,
         {}},
        {"play button while Paused continues",
         From::Paused,
         [](PlayerRig& t) { t.player->pressPlay(); },
         PlayerState::Playing,
         {"play 1"}},
        {"pause button while Paused continues",
         From::Paused,
         [](PlayerRig& t) { t.player->pressPauseResume(); },
         PlayerState::Playing,
         {"play 1"}},
        {"delay timer while Paused continues",
         From::Paused,
         [](PlayerRig& t) { t.scheduler.fireNow(StationTimer::MessageDelay); },
         PlayerState::Playing,
         {"play 1"}},
        {"menu play while Paused starts again",
         From::Paused,
         [](PlayerRig& t) { t.player->menu(PlaylistMenuItem::PlayFile); },
         PlayerState::Playing,
         {"stop 1", "free 1", "create /msg/a.mp3", "play 2"}},
        {"stop button while Playing",
         From::Playing,
         [](PlayerRig& t) { t.player->pressStop(); },
         PlayerState::Stopped,
         {"stop 1"}},
        {"menu stop while Paused",
         From::Paused,
         [](PlayerRig& t) { t.player->menu(PlaylistMenuItem::StopPlayback); },
         PlayerState::Stopped,
         {"stop 1"}},
        {"scenario stop while Paused",
         From::Paused,
         [](PlayerRig& t) { t.player->stopForScenarioStop(); },
         PlayerState::Stopped,
         {"stop 1"}},
        {"scenario pause while Playing",
         From::Playing,
         [](PlayerRig& t) { t.player->stopForScenarioPause(); },
         PlayerState::Stopped,
         {"stop 1"}},
        {"scenario pause keeps a paused file",
         From::Paused,
         [](PlayerRig& t) { t.player->stopForScenarioPause(); },
         PlayerState::Paused,
         {}},
        {"scenario resume continues a paused file",
         From::Paused,
         [](PlayerRig& t) { t.player->resumeForScenario(); },
         PlayerState::Playing,
         {"play 1"}},
        {"pass start silences",
         From::Playing,
         [](PlayerRig& t) { t.player->silenceForPass(); },
         PlayerState::Stopped,
         {"stop 1"}},
        {"end of stream",
         From::Playing,
         [](PlayerRig& t) { t.runFor(2000); },
         PlayerState::Stopped,
         {"end 1", "stop 1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlayerRig t;
        // 1500 ms is shorter than the 2000 ms the end-of-stream row runs, so the file ends there.
        // The other events take no virtual time, so the length does not matter to them.
        t.add({t.file("a.mp3", 1500)});
        t.player->selectEntry(0);
        // Paused is reached by way of Playing, so both starting states have stream 1 loaded.
        if (row.from != From::Stopped)
            t.player->pressPlay();
        if (row.from == From::Paused)
            t.player->pressPauseResume();
        // Drops the calls made while setting up, so the comparison sees those of the event alone.
        t.audio.log.clear();
        row.event(t);
        EXPECT_EQ(t.player->state(), row.to);
        EXPECT_EQ(t.audio.log, row.calls);
        EXPECT_TRUE(t.dialogs.shown.empty());
    }
}

TEST_F(PlayerTest, PlayWhilePausedContinuesAtThePausedPosition)
{
    add({file("a.mp3", 5000)});
    player->selectEntry(0);
    player->pressPlay();
    runFor(1200);
    player->pressPauseResume();
    runFor(3000);
    player->pressPlay();
    runFor(500);
    // 1200 ms before the pause and 500 ms after it make 1.7 s; the 3000 ms spent paused do not
    // count. The tolerance is one 10 ms step and a little for rounding.
    EXPECT_NEAR(audio.positionSeconds(player->channel()), 1.7, 0.011);
}

TEST_F(PlayerTest, ButtonsAreRefusedDuringAnActiveRunAndAcceptedWhilePaused)
{
    const struct {
        ScenarioRunFlags flags;
        bool accepted;
    } cases[] = {{{false, false}, true}, {{true, false}, false}, {{true, true}, true}};
    // The row {true, false} shows the refusal in full: play leaves the player Stopped, the menu
    // starts it all the same, and then neither pause nor stop moves it out of Playing. The guard
    // covers the buttons and not the menu.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags.active) + std::to_string(c.flags.paused));
        PlayerRig t;
        t.add({t.file("a.mp3", 5000)});
        t.player->selectEntry(0);
        // Set after the playlist is ready; the flags that count are those in force when a button
        // is pressed.
        t.run = c.flags;
        t.player->pressPlay();
        EXPECT_EQ(t.player->state(), c.accepted ? PlayerState::Playing : PlayerState::Stopped);
        // Bring it to Playing regardless, then try pause and stop.
        t.player->menuPlayFile();
        t.player->pressPauseResume();
        EXPECT_EQ(t.player->state(), c.accepted ? PlayerState::Paused : PlayerState::Playing);
        t.player->pressStop();
        EXPECT_EQ(t.player->state(), c.accepted ? PlayerState::Stopped : PlayerState::Playing);
    }
}

TEST_F(PlayerTest, AddingThreeFilesToTwo)
{
    add({file("a.mp3"), file("b.mp3")});
    player->selectEntry(0);
    player->pressPlay();
    // Kept to show that adding files while one plays leaves the window title alone; the title
    // changes when a file is played.
    const auto titlesBefore = titles;

    add({file("c.mp3"), file("Alarm d.mp3"), file("e.mp3")});

    EXPECT_EQ(files.titles.back(), "Выбрать сообщения|mp3|*.mp3");
    EXPECT_EQ(player->view().playlistLines(),
              (std::vector<std::string>{"1 - a.mp3", "2 - b.mp3", "3 - c.mp3", "4 - Alarm d.mp3", "5 - e.mp3"}));
    for (const auto& s : selectors.selectors)
        EXPECT_EQ(s.items(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Current file and current entry are separate state. After the add the file is the last one
    // added, while the entry is 2 + 3 = 5, one past the last index, 4.
    EXPECT_EQ(player->currentFile(), "/msg/e.mp3");
    EXPECT_EQ(player->currentEntry(), 5);
    EXPECT_EQ(player->view().playlistSelection(), 0); // the selection is not moved
    EXPECT_EQ(player->playlist().paths().size(), 5u);
    EXPECT_EQ(titles, titlesBefore);

    // The selected line is still entry 0, yet play loads e.mp3: the play button goes by the
    // current file, not by the selection.
    player->pressStop();
    player->pressPlay();
    EXPECT_EQ(titles.back(), "/msg/e.mp3");
    EXPECT_EQ(playingPath(), "/msg/e.mp3");
}

TEST_F(PlayerTest, CancelledDialogStillMovesTheCurrentEntryPastTheEnd)
{
    add({file("a.mp3"), file("b.mp3")});
    player->selectEntry(0);
    add({});
    // The selection had made it 0; the cancelled add moves it to the list size, 2, although
    // nothing was added.
    EXPECT_EQ(player->currentEntry(), 2);
    EXPECT_EQ(player->playlist().size(), 2);
}

TEST_F(PlayerTest, WindowsPathShowsItsFileName)
{
    // The number is printed as passed in, so callers count from 1. Both separators are recognised
    // on any platform, and a path without one is shown whole.
    EXPECT_EQ(Playlist::line(1, "C:\\Messages\\Alarm.mp3"), "1 - Alarm.mp3");
    EXPECT_EQ(Playlist::line(12, "/srv/Сообщения/Тревога.mp3"), "12 - Тревога.mp3");
    EXPECT_EQ(Playlist::line(3, "plain.mp3"), "3 - plain.mp3");
}

TEST_F(PlayerTest, RemovingEntryTwoOfFour)
{
    add({file("a.mp3"), file("b.mp3"), file("c.mp3"), file("d.mp3")});
    // Choices are stored as indexes from 0 while the items read from 1, so index 2 is the message
    // shown as "3".
    selectors.selectors[0].selected.set(2); // chose message 3 (c)
    selectors.selectors[1].selected.set(3); // chose message 4 (d)
    selectors.selectors[2].selected.set(0); // chose message 1 (a)
    // Sets the selected line, which is what the menu's removal acts on.
    player->selectEntry(1);

    player->menu(PlaylistMenuItem::RemoveFile);

    EXPECT_EQ(player->view().playlistLines(), (std::vector<std::string>{"1 - a.mp3", "2 - c.mp3", "3 - d.mp3"}));
    EXPECT_EQ(player->playlist().paths(), (std::vector<std::string>{"/msg/a.mp3", "/msg/c.mp3", "/msg/d.mp3"}));
    // With the selection gone, another removal has nothing to act on; the second call further down
    // relies on this.
    EXPECT_EQ(player->view().playlistSelection(), -1);
    // Four entries less one leave three, and the current entry goes to 3, past the end. The
    // current file is emptied with it, so play cannot start the removed file or a neighbour by
    // accident.
    EXPECT_EQ(player->currentEntry(), 3);
    EXPECT_EQ(player->currentFile(), "");
    for (const auto& s : selectors.selectors)
        EXPECT_EQ(s.items(), (std::vector<std::string>{"1", "2", "3"}));
    // The one that chose 3 now plays what moved there (d); the one that chose 4 has none.
    EXPECT_EQ(player->playlist().path(selectors.selectors[0].selected()), "/msg/d.mp3");
    // Selectors keep their index and do not follow their message. Index 3 falls outside three
    // items and becomes -1, while index 2 stays valid and now names what was the fourth message.
    EXPECT_EQ(selectors.selectors[1].selected(), -1);
    EXPECT_EQ(selectors.selectors[2].selected(), 0);

    // Nothing selected: a second removal does nothing.
    player->menuRemoveFile();
    EXPECT_EQ(player->playlist().size(), 3);

    // The current file is empty until an entry is chosen.
    player->pressPlay();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Файл не существует"});
}

TEST_F(PlayerTest, ClearingTheListEmptiesEverySelectorButKeepsTheCurrentEntry)
{
    add({file("a.mp3"), file("b.mp3")});
    player->selectEntry(1);
    selectors.selectors[0].selected.set(1);
    player->menu(PlaylistMenuItem::ClearList);
    EXPECT_TRUE(player->view().playlistLines().empty());
    EXPECT_TRUE(player->playlist().empty());
    EXPECT_EQ(player->currentFile(), "");
    // Unlike a removal, clearing leaves this index as it was, although the list is now empty. It
    // is the empty current file that tells the player there is nothing to play.
    EXPECT_EQ(player->currentEntry(), 1);
    for (const auto& s : selectors.selectors) {
        EXPECT_TRUE(s.items().empty());
        EXPECT_EQ(s.selected(), -1);
    }
}

TEST_F(PlayerTest, SelectingAnEntryChoosesItWithoutPlaying)
{
    add({file("a.mp3"), file("b.mp3")});
    player->selectEntry(1);
    EXPECT_EQ(player->currentFile(), "/msg/b.mp3");
    EXPECT_EQ(player->currentEntry(), 1);
    // An index below 0 or past the last entry is ignored, so the earlier choice stands.
    player->selectEntry(-1);
    player->selectEntry(7);
    EXPECT_EQ(player->currentEntry(), 1);
    EXPECT_TRUE(audio.log.empty());
}

TEST_F(PlayerTest, TitleIsTheFileAtEveryPlayEvenAMissingOne)
{
    // The playlist accepts a path whose file is not there; the check is made when the entry is
    // played.
    add({file("a.mp3"), "/msg/gone.mp3"});
    player->selectEntry(0);
    player->pressPlay();
    player->menuStopPlayback();
    player->selectEntry(1);
    player->pressPlay();
    // The missing file's title is there as well, so the title is set before the look-up can end
    // the attempt.
    EXPECT_EQ(titles, (std::vector<std::string>{"/msg/a.mp3", "/msg/gone.mp3"}));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Файл не существует"});
}

TEST_F(PlayerTest, LoadAndStartFailuresShowTheirBoxes)
{
    existing.insert("/msg/bad.mp3"); // exists but does not decode
    add({"/msg/bad.mp3", file("b.mp3")});
    player->selectEntry(0);
    player->pressPlay();
    // A failed load leaves no stream, so the handle is 0.
    EXPECT_EQ(player->channel(), 0u);
    EXPECT_EQ(player->state(), PlayerState::Stopped);

    // The second entry loads and is then refused at the start. The channel tells the two failures
    // apart: 0 after a failed load, a real handle after a failed start.
    audio.playFails = true;
    player->selectEntry(1);
    player->pressPlay();
    EXPECT_NE(player->channel(), 0u); // the stream stays loaded
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Ошибка загрузки Файла", "Ошибка воспроизведения файла"}));
}

// --- the end of a stream ---------------------------------------------------------------

TEST_F(PlayerTest, PlaylistPlaysThroughAndStopsAfterTheLast)
{
    add({file("a.mp3", 1000), file("b.mp3", 700), file("c.mp3", 400)});
    player->selectEntry(0);
    player->pressPlay();
    // The three lengths add up to 2100 ms. The extra 100 ms cover the steps lost between one end
    // and the next start.
    runFor(1000 + 700 + 400 + 100, true);
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    EXPECT_EQ(titles, (std::vector<std::string>{"/msg/a.mp3", "/msg/b.mp3", "/msg/c.mp3"}));
    // Only entry 0 was selected by hand; the selection moved along with the playing entry.
    EXPECT_EQ(player->view().playlistSelection(), 2);
    // The display tick and the end notification can both notice that a stream has stopped. Three
    // plays on three streams show that no entry was started twice.
    EXPECT_EQ(audio.count("play 1") + audio.count("play 2") + audio.count("play 3"), 3);
    EXPECT_EQ(audio.streams.size(), 3u);
}

TEST_F(PlayerTest, DisplayTickThatSeesTheEndFirstHandlesItAndTheLateNotificationDoesNotStopTheNext)
{
    add({file("a.mp3", 1000), file("b.mp3", 2000)});
    player->selectEntry(0);
    player->pressPlay();
    // The stream still stops on time, but its notification is kept back, so the display tick is
    // the one to find it stopped.
    audio.holdEnds = true;
    runFor(1100, true); // the display tick finds stream 1 stopped and starts entry 2
    EXPECT_EQ(playingPath(), "/msg/b.mp3");
    audio.holdEnds = false;
    audio.deliverEnds(); // the end of stream 1 arrives late
    EXPECT_EQ(player->state(), PlayerState::Playing);
    EXPECT_EQ(playingPath(), "/msg/b.mp3");
    // A late end taken for the end of the present stream would have logged "stop 2" and cut off
    // b.mp3.
    EXPECT_EQ(audio.count("stop 2"), 0);
}

TEST_F(PlayerTest, StreamPausedAndResumedEndsOnceEvenIfTheEndIsReportedTwice)
{
    audio.duplicateEnds = true;
    add({file("a.mp3", 1000), file("b.mp3", 1000), file("c.mp3", 1000)});
    player->selectEntry(0);
    player->pressPlay();
    // The three rounds play 3 x 200 = 600 ms; the pauses add nothing to the position. The 500 ms
    // after the loop bring the total to 1100 ms, so a.mp3 has ended and b.mp3 is about 100 ms in,
    // far from its own end.
    for (int i = 0; i < 3; ++i) {
        runFor(200);
        player->pressPauseResume();
        runFor(100);
        player->pressPauseResume();
    }
    runFor(500);
    // One end moved the playlist on by one entry, not by two.
    EXPECT_EQ(playingPath(), "/msg/b.mp3");
    EXPECT_EQ(player->currentEntry(), 1);
}

TEST_F(PlayerTest, EndWhileTheRunIsPausedPlaysTheListOnAndDoesNoAccounting)
{
    add({file("a.mp3", 500), file("b.mp3", 500)});
    // With the run paused, the operator's playback follows the ordinary playlist rules, so the
    // next entry starts after 500 ms.
    run = {true, true};
    player->selectEntry(0);
    player->pressPlay();
    runFor(600);
    EXPECT_EQ(playingPath(), "/msg/b.mp3");
    // The counter is for plays of a scenario message, so an end heard while the run is paused
    // leaves it at 0.
    EXPECT_EQ(player->repeatCounter(), 0);
}

// --- scenario messages -----------------------------------------------------------------

TEST_F(PlayerTest, ScenarioMessagePlaysAfterTheDelayAndRepeatsAfterThePause)
{
    add({file("a.mp3"), file("b.mp3"), file("c.mp3"), file("d.mp3", 1500)});
    player->setPlayDelay(2);
    player->setMessagePause(1);
    run = {true, false};

    // Entry index and number of plays. With a delay of 2 s, a pause of 1 s and a file of 1.5 s,
    // the plays run from 2.0 to 3.5 s and from 4.5 to 6.0 s.
    player->startScenarioMessage(3, 2);
    // The step is held from the moment of the request, not from the first sound, so the scenario
    // waits through the delay too.
    EXPECT_TRUE(player->busy());
    EXPECT_EQ(player->view().playlistSelection(), 3);
    EXPECT_EQ(player->currentFile(), "/msg/d.mp3");

    // Stops one 10 ms step short of the delay, to show that the message does not start early.
    runFor(1990, true);
    EXPECT_EQ(audio.playing(), 0u);
    runFor(10, true); // 2 s: first play
    EXPECT_EQ(playingPath(), "/msg/d.mp3");
    runFor(1500, true); // 3.5 s: its end, then the pause
    // A play is counted when it ends. One of two is done, so the player stays busy through the
    // pause that follows.
    EXPECT_EQ(player->repeatCounter(), 1);
    EXPECT_EQ(audio.playing(), 0u);
    EXPECT_TRUE(player->busy());
    runFor(990, true);
    EXPECT_EQ(audio.playing(), 0u);
    runFor(10, true); // 4.5 s: second play
    EXPECT_EQ(playingPath(), "/msg/d.mp3");
    runFor(1500, true); // 6 s: its end releases the step
    EXPECT_EQ(player->repeatCounter(), 2);
    EXPECT_FALSE(player->busy());
    runFor(5000, true); // nothing more plays, and the list does not play on during a run
    // Each play loads the file anew, so two plays mean two creates.
    EXPECT_EQ(audio.count("create /msg/d.mp3"), 2);
    EXPECT_EQ(audio.count("create /msg/a.mp3"), 0);
    EXPECT_EQ(player->state(), PlayerState::Stopped);
}

TEST_F(PlayerTest, DuplicatedEndReportsCountEachPlayOnce)
{
    audio.duplicateEnds = true;
    add({file("a.mp3", 300)});
    run = {true, false};
    player->startScenarioMessage(0, 3);
    // The initial delay of 2 s, the 300 ms file and a margin of 50 ms: enough for one end.
    // Counting both reports of it would give 2.
    runFor(2000 + 300 + 50);
    EXPECT_EQ(player->repeatCounter(), 1);
    EXPECT_TRUE(player->busy());
}

TEST_F(PlayerTest, UnplayableScenarioMessageShowsItsBoxAndReleasesTheStep)
{
    const struct {
        const char* what;
        // The three flags are the stages of a play, in order. Each row gets one stage further than
        // the row before and shows the box of the stage that fails.
        bool exists;
        bool loads;
        bool starts;
        const char* box;
    } cases[] = {
        {"missing", false, false, false, "Файл не существует"},
        {"not decodable", true, false, false, "Ошибка загрузки Файла"},
        {"cannot start", true, true, false, "Ошибка воспроизведения файла"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig t;
        // Added by bare path and not through `file`, so the row alone decides whether the file
        // exists and can be loaded.
        t.add({"/msg/x.mp3"});
        if (c.exists)
            t.existing.insert("/msg/x.mp3");
        if (c.loads)
            t.audio.lengthsMs["/msg/x.mp3"] = 1000;
        t.audio.playFails = !c.starts;
        t.run = {true, false};
        // Two plays are asked for, but a failure at the first gives up the rest, so the step is
        // not held by a message that cannot sound.
        t.player->startScenarioMessage(0, 2);
        t.runFor(2000);
        EXPECT_EQ(t.boxes(), std::vector<std::string>{c.box});
        EXPECT_FALSE(t.player->busy());
        t.runFor(5000);
        EXPECT_EQ(t.boxes().size(), 1u); // not tried again
    }
}

TEST_F(PlayerTest, ScenarioMessageOutsideThePlaylistIsAMissingFile)
{
    add({file("a.mp3")});
    run = {true, false};
    player->startScenarioMessage(4, 1);
    // Index 4 is outside a list of one, so no line is selected. The delay still runs, and the box
    // appears when it is over.
    EXPECT_EQ(player->view().playlistSelection(), -1);
    runFor(2000);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Файл не существует"});
    EXPECT_FALSE(player->busy());
}

TEST_F(PlayerTest, StopOfTheRunAlwaysReleasesTheStep)
{
    // Waiting for the delay, playing, waiting for the pause between plays.
    for (const std::int64_t at : {1000, 2500, 3800}) {
        SCOPED_TRACE(at);
        PlayerRig t;
        t.add({t.file("a.mp3", 1500)});
        t.run = {true, false};
        t.player->startScenarioMessage(0, 3);
        // With the initial delay of 2 s and a file of 1.5 s, the stop falls before the first play,
        // in the middle of it (2000 to 3500 ms), or after its end while the next play is awaited.
        t.runFor(at);
        t.player->stopForScenarioStop();
        t.run = {};
        EXPECT_FALSE(t.player->busy());
        EXPECT_EQ(t.player->state(), PlayerState::Stopped);
        // Both timers must be off: whichever was left running would start the message again after
        // the scenario had stopped.
        EXPECT_FALSE(t.scheduler.timer(StationTimer::MessageDelay).enabled());
        EXPECT_FALSE(t.scheduler.timer(StationTimer::MessagePause).enabled());
        // Taken after the stop: none for the first moment, one for the other two. The count must
        // still be the same 10 s later.
        const auto plays = t.audio.count("create /msg/a.mp3");
        t.runFor(10000);
        EXPECT_EQ(t.audio.count("create /msg/a.mp3"), plays); // nothing sounds later
        EXPECT_EQ(t.audio.playing(), 0u);
    }
}

TEST_F(PlayerTest, PauseOfTheRunCountsAWaitingOrPlayingMessageAsDone)
{
    for (const std::int64_t at : {1000, 2500, 3800}) {
        SCOPED_TRACE(at);
        PlayerRig t;
        t.add({t.file("a.mp3", 1500)});
        t.run = {true, false};
        t.player->startScenarioMessage(0, 3);
        t.runFor(at);
        // The run is already marked paused when the player is told.
        t.run = {true, true};
        t.player->stopForScenarioPause();
        EXPECT_FALSE(t.player->busy());
        const auto plays = t.audio.count("create /msg/a.mp3");
        t.runFor(10000);
        EXPECT_EQ(t.audio.count("create /msg/a.mp3"), plays);
        t.run = {true, false};
        // The message was dropped at the pause, with its remaining repeats, so there is nothing
        // here to continue. A file that stood paused is another case: the state table shows resume
        // playing it on.
        t.player->resumeForScenario();
        t.runFor(10000);
        EXPECT_EQ(t.audio.count("create /msg/a.mp3"), plays); // the message is not replayed
    }
}

TEST_F(PlayerTest, ResumeStopsAFileTheOperatorPlayedDuringThePause)
{
    add({file("a.mp3", 9000)});
    run = {true, true};
    player->selectEntry(0);
    // Accepted because the run is paused; with the run going on, the button would be refused.
    player->pressPlay();
    run = {true, false};
    // Resume goes by the player's state: a file that is playing now is the operator's and is
    // stopped, while one standing paused would be continued.
    player->resumeForScenario();
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    EXPECT_EQ(audio.playing(), 0u);
}

TEST_F(PlayerTest, PassStartSilencesWithoutTouchingTheStepOrTheMeter)
{
    add({file("a.mp3", 9000)});
    audio.playingSpectrum.fill(0.05f);
    run = {true, false};
    player->startScenarioMessage(0, 1);
    // 2 s of delay and 100 ms of sound, enough for a display tick to draw the spectrum. A
    // magnitude of 0.05 gives level 25.
    runFor(2100, true);
    const MeterFrame frame = player->view().levelMeter();
    ASSERT_EQ(frame.bar[0], 25);
    player->silenceForPass();
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    // Silence is not the end of the message, so the step is still waiting for it.
    EXPECT_TRUE(player->busy());
    // The stop button draws one empty frame at once and would have lowered the bars; this call
    // leaves the last frame standing.
    EXPECT_EQ(player->view().levelMeter(), frame);
    EXPECT_EQ(audio.playing(), 0u);
}

TEST_F(PlayerTest, StepLockRaisesTheVolumeAndKeepsTheOperatorsLevel)
{
    // The lock adds 2 positions and stops at 20, the top of the scale: 7 becomes 9, while 19 and
    // 20 both give 20.
    const struct {
        int saved;
        int during;
    } cases[] = {{7, 9}, {19, 20}, {20, 20}, {0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        PlayerRig t;
        t.player->setVolumePosition(c.saved);
        t.run = {true, false};
        t.player->lockForStep();
        EXPECT_EQ(t.player->view().volume(), c.during);
        EXPECT_FALSE(t.player->view().volumeEnabled());
        EXPECT_FALSE(t.player->view().playlistEnabled());
        // The raised position does not overwrite the saved one; otherwise every step would leave
        // the volume a little higher.
        EXPECT_EQ(t.player->savedVolume(), c.saved);
        // Restoring the level and enabling the controls are two separate calls, and both are
        // needed to undo the lock.
        t.player->restoreSavedVolume();
        t.player->unlockControls();
        EXPECT_EQ(t.player->view().volume(), c.saved);
        EXPECT_TRUE(t.player->view().volumeEnabled());
        EXPECT_TRUE(t.player->view().playlistEnabled());
    }
}

TEST_F(PlayerTest, PauseAndDelayTrackBarsSetTheirTimersAndCaptions)
{
    player->setMessagePause(4);
    // Above the range: 12 is cut to 10, and both the timer (10000 ms) and the caption show the cut
    // value.
    player->setPlayDelay(12);
    EXPECT_EQ(scheduler.timer(StationTimer::MessagePause).interval(), 4000);
    EXPECT_EQ(scheduler.timer(StationTimer::MessageDelay).interval(), 10000);
    EXPECT_EQ(player->view().pauseCaption(), "Пауза между повторами сообщ. = 4 с.");
    EXPECT_EQ(player->view().delayCaption(), "Задержка воспроизведения сообщ. = 10 с.");
    // A fresh rig, because the delay of this one has been changed; it shows the starting value of
    // 2 s.
    EXPECT_EQ(PlayerRig().player->view().delayCaption(), "Задержка воспроизведения сообщ. = 2 с.");
}

// --- display tick ----------------------------------------------------------------------

TEST_F(PlayerTest, DisplayTickShowsTimesAppliesTheVolumeAndDrawsTheSpectrum)
{
    add({file("a.mp3", 75000)});
    player->selectEntry(0);
    player->setVolumePosition(7);
    player->pressPlay();
    audio.playingSpectrum.fill(0.0f);
    audio.playingSpectrum[3] = 0.05f;
    runFor(9800, true);
    // Part seconds are cut off, not rounded, so a position between 9 and 10 s reads 9.
    EXPECT_EQ(player->view().elapsedTime(), "00:00:09 ");
    EXPECT_EQ(player->view().totalTime(), "00:01:15 ");
    // The position is divided by the top of the scale: 7 / 20 = 0.35.
    EXPECT_FLOAT_EQ(audio.streams.at(player->channel()).volume, 0.35f);
    EXPECT_EQ(player->view().levelMeter().bar[3], 25);
    EXPECT_EQ(player->view().levelMeter().bar[4], 0);
    ASSERT_TRUE(scheduler.timer(StationTimer::LevelMeter).enabled()); // re-armed at 9800 ms
    // 20 ms are enough for the timer armed at 9800 ms to fire. Nothing arms it again here, so it
    // stays off.
    scheduler.advance(20);
    EXPECT_FALSE(scheduler.timer(StationTimer::LevelMeter).enabled()); // the tick disarms itself

    // A volume change reaches the stream on the next tick.
    player->setVolumePosition(20);
    runFor(50, true);
    EXPECT_FLOAT_EQ(audio.streams.at(player->channel()).volume, 1.0f);

    // Paused freezes the times and the meter; stopped lets the bars sink and keeps the times.
    player->pressPauseResume();
    const MeterFrame frozen = player->view().levelMeter();
    runFor(1000, true);
    EXPECT_EQ(player->view().levelMeter(), frozen);
    EXPECT_EQ(player->view().elapsedTime(), "00:00:09 ");
    player->pressStop(); // one empty frame at once
    // A stopped player feeds silence to the meter, and a bar sinks 3 per frame: 25 to 22 by the
    // stop itself, then 19 at the next tick.
    EXPECT_EQ(player->view().levelMeter().bar[3], 22);
    runFor(50, true);
    EXPECT_EQ(player->view().levelMeter().bar[3], 19);
    EXPECT_EQ(player->view().elapsedTime(), "00:00:09 ");
}

TEST_F(PlayerTest, DisplayTickAtTheEndOfTheLastEntryDrawsNoFrame)
{
    add({file("a.mp3", 500)});
    player->selectEntry(0);
    audio.playingSpectrum.fill(0.1f);
    player->pressPlay();
    audio.holdEnds = true;
    // Ends exactly when the file does. The timer has just been armed but has not fired, so the
    // player has not yet learned that the stream stopped.
    runFor(500, true);
    const MeterFrame before = player->view().levelMeter();
    // 0.1 is above the magnitude that fills the meter, so the bar stands at its limit of 49.
    ASSERT_EQ(before.bar[0], 49);
    runFor(50, true); // this tick finds the end
    EXPECT_EQ(player->state(), PlayerState::Stopped);
    // The tick that discovers the end handles it and leaves the meter alone, so the sinking starts
    // one tick later, with 49 - 3 = 46.
    EXPECT_EQ(player->view().levelMeter(), before);
    runFor(50, true); // the next one sinks
    EXPECT_EQ(player->view().levelMeter().bar[0], 46);
}

TEST_F(PlayerTest, ReleaseFreesTheStreamAndTheOutput)
{
    std::string error;
    ASSERT_TRUE(player->initOutput(error));
    add({file("a.mp3", 5000)});
    player->selectEntry(0);
    player->pressPlay();
    audio.log.clear();
    player->release();
    // The stream is stopped before it is freed, and both happen on the first call.
    EXPECT_EQ(audio.log, (std::vector<std::string>{"stop 1", "free 1"}));
    EXPECT_EQ(audio.releases, 1);
    // A second release finds nothing open and does not reach the back end again.
    player->release();
    EXPECT_EQ(audio.releases, 1);
}

// A change of sound output while nothing plays opens the new device at once; while a
// message plays or stands paused it waits, the message is not cut, and the change is made
// when the player has stopped (end, stop button, or before the next message loads).
TEST_F(PlayerTest, SoundOutputChangeWaitsUntilNothingPlays)
{
    const std::string amp = "Amplifier", hdmi = "HDMI";
    // The order gives the entry numbers: 0 is the default, 1 is HDMI and 2 is Amplifier.
    audio.devices = {hdmi, amp};
    std::vector<std::string> reports;
    player->output().setFallbackReport([&](const std::string& d) { reports.push_back(d); });
    std::string error;
    ASSERT_TRUE(player->initOutput(error));
    ASSERT_EQ(audio.opened, std::vector<std::string>{""});
    add({file("a.mp3", 2000), file("b.mp3", 2000)});
    player->selectEntry(0);

    // Stopped: at once. The entries are the default, then the devices as listed.
    player->output().chooseEntry(2);
    EXPECT_EQ(audio.openDevice, amp);
    EXPECT_EQ(player->output().view().selection.get(), 2);

    const struct {
        const char* name;
        std::function<void()> bringAbout; // the player playing or paused
        std::function<void()> stopPlaying;
    } rows[] = {
        {"end of the last entry", [&] { player->selectEntry(1), player->pressPlay(); }, [&] { runFor(2100); }},
        {"stop button", [&] { player->pressPlay(); }, [&] { player->pressStop(); }},
        {"paused, then stop", [&] { player->pressPlay(), runFor(300), player->pressPauseResume(); },
         [&] { player->pressStop(); }},
        {"next message from the menu", [&] { player->pressPlay(); }, [&] { player->menuPlayFile(); }},
    };
    // The rows share one player and follow on from each other. Each switches to the device not in
    // use, so the output goes from Amplifier to HDMI and back, twice.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = audio.openDevice;
        const std::string after = before == amp ? hdmi : amp;
        row.bringAbout();
        // Remembered because the player may hold another stream by the time the old one is
        // checked.
        const StreamHandle sounding = player->channel();
        ASSERT_NE(sounding, 0u);
        const int releases = audio.releases;
        // Chosen while a stream is loaded, so the choice is noted as pending and the open device
        // stays in use.
        player->output().chooseEntry(after == amp ? 2 : 1);
        EXPECT_EQ(audio.openDevice, before);
        EXPECT_EQ(audio.releases, releases);
        EXPECT_TRUE(player->output().changePending());
        EXPECT_FALSE(audio.streams.at(sounding).freed);
        row.stopPlaying();
        EXPECT_EQ(audio.openDevice, after);
        // One release more, no matter how the playback ended: the waiting change is carried out
        // once.
        EXPECT_EQ(audio.releases, releases + 1);
        EXPECT_FALSE(player->output().changePending());
        // Whatever plays next plays on the new output; the old stream went with the old one.
        EXPECT_TRUE(audio.streams.at(sounding).freed);
        // The menu row leaves a new message playing; the next change is to be made from Stopped.
        player->pressStop();
    }
    // Back to the system's default.
    player->output().chooseEntry(0);
    EXPECT_TRUE(audio.open);
    EXPECT_EQ(audio.openDevice, "");
    EXPECT_EQ(audio.opened.back(), "");
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(player->output().view().note.get().visible);
}

// A chosen device that will not open leaves the default playing, with the note and one
// report; choosing the default then clears the note without opening anything again. When
// not even the default opens, the note says so and the next choice tries again.
TEST_F(PlayerTest, SoundOutputChangeThatFailsFallsBackOrSaysSo)
{
    audio.devices = {"Amplifier", "Broken"};
    audio.refusedDevices = {"Broken"};
    std::vector<std::string> reports;
    player->output().setFallbackReport([&](const std::string& d) { reports.push_back(d); });
    std::string error;
    ASSERT_TRUE(player->initOutput(error));

    player->output().chooseEntry(2);
    // The default at start-up, then the refused device, then the default again as the fallback.
    EXPECT_EQ(audio.opened, (std::vector<std::string>{"", "Broken", ""}));
    EXPECT_EQ(reports, std::vector<std::string>{"Broken"});
    EXPECT_EQ(player->output().view().note.get(),
              (Caption{"Звуковой выход «Broken» не найден, звук идёт на системный выход по умолчанию.", colors::kYellow,
                       true}));
    // The same choice again changes nothing.
    player->output().chooseEntry(2);
    // Repeating a choice that failed does not try the device again, so the sound is not
    // interrupted for nothing.
    EXPECT_EQ(audio.opened.size(), 3u);
    player->output().chooseEntry(0);
    // The fallback had already opened the default, so choosing it just removes the note.
    EXPECT_EQ(audio.opened.size(), 3u);
    EXPECT_FALSE(player->output().view().note.get().visible);

    // From here on no device opens, so both Amplifier and the fallback fail and the output stays
    // closed.
    audio.initResult = AudioInitResult::InitFailed;
    player->output().chooseEntry(1);
    EXPECT_FALSE(audio.open);
    EXPECT_EQ(player->output().view().note.get(), (Caption{"Ошибка инициализация аудио", colors::kRed, true}));
    audio.initResult = AudioInitResult::Ok;
    // With the output closed, choosing the default has to open it; nothing is playing that could
    // be kept.
    player->output().chooseEntry(0);
    EXPECT_TRUE(audio.open);
    EXPECT_EQ(audio.openDevice, "");
    EXPECT_FALSE(player->output().view().note.get().visible);
    // Still the report for Broken. The total failure is told by the red note and not by a report.
    EXPECT_EQ(reports.size(), 1u);
}

// Loaded entries whose file is not there: kept, marked in the list and in the selectors.
struct MissingEntryRig : PlayerRig {
    // The base rig is complete by now, so the player can be used. Entries are appended with a flag
    // saying whether their file is there, without the dialog; a missing one keeps its place in the
    // list.
    MissingEntryRig()
    {
        player->setMissingFileReport([this](const std::string& path) { reports.push_back(path); });
        player->appendPlaylistEntry(file("a.mp3"), true);
        audio.lengthsMs[kB] = 1000; // loads once it is there
        player->appendPlaylistEntry(kB, false);
        // The choice falls on the missing entry, so the tests can show that a mark does not cost a
        // selector its choice.
        selectors.selectors[0].selected.set(1);
    }
    // Counts the log lines that begin with "create "; rfind with position 0 tests for the prefix
    // only.
    int streamsCreated() const
    {
        return static_cast<int>(std::count_if(audio.log.begin(), audio.log.end(),
                                              [](const std::string& e) { return e.rfind("create ", 0) == 0; }));
    }
    static constexpr const char* kB = "/msg/b.mp3";
    std::vector<std::string> reports;
};

// Each way a message is played: the missing file fails as any missing file does and is
// reported by its path; once the file is there the same play plays it and the mark goes.
TEST(PlayerMissingEntry, PlayFailsAsBeforeAndIsReportedThenPlaysOnceTheFileIsThere)
{
    const struct {
        const char* name;
        bool scenario;
        std::function<void(MissingEntryRig&)> play;
    } ways[] = {
        {"play button", false,
         [](MissingEntryRig& r) {
             r.player->selectEntry(1);
             r.player->pressPlay();
         }},
        {"menu play", false,
         [](MissingEntryRig& r) {
             // The menu plays the selected line, so it is enough to set the selection; the play
             // button needs the entry to be current.
             r.player->view().playlistSelection.set(1);
             r.player->menuPlayFile();
         }},
        {"scenario step", true,
         [](MissingEntryRig& r) {
             r.player->startScenarioMessage(1, 2);
             // The initial delay turned into milliseconds, and one more step so that the timer has
             // fired by the end of the run.
             r.runFor(kDelayInitial * 1000 + 10);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MissingEntryRig r;
        // Active for the scenario way alone, since an active run would refuse the play button.
        r.run.active = way.scenario;
        EXPECT_EQ(r.player->view().playlistLines(), (std::vector<std::string>{"1 - a.mp3", "2 - b.mp3 (отсутствует)"}));
        EXPECT_EQ(r.player->view().playlistMissing(), (std::vector<bool>{false, true}));
        EXPECT_EQ(r.selectors.selectors[0].items(), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(r.selectors.selectors[0].missing(), (std::vector<bool>{false, true}));

        way.play(r);
        EXPECT_EQ(r.boxes(), std::vector<std::string>{"Файл не существует"});
        EXPECT_EQ(r.reports, std::vector<std::string>{MissingEntryRig::kB});
        // The look-up fails before loading is tried, so the back end sees no create.
        EXPECT_EQ(r.streamsCreated(), 0);
        EXPECT_EQ(r.player->state(), PlayerState::Stopped);
        EXPECT_FALSE(r.player->busy()); // a scenario step counts it as played and goes on
        // A failed play leaves the choice on the missing entry, ready for when the file comes
        // back.
        EXPECT_EQ(r.selectors.selectors[0].selected(), 1);

        // The file appears. In the button and menu ways no virtual time passes before the checks,
        // so it is the play itself that removes the mark and not the slow check.
        r.existing.insert(MissingEntryRig::kB);
        way.play(r);
        EXPECT_EQ(r.playingPath(), MissingEntryRig::kB);
        EXPECT_EQ(r.player->state(), PlayerState::Playing);
        EXPECT_EQ(r.boxes().size(), 1u);
        EXPECT_EQ(r.reports.size(), 1u);
        EXPECT_EQ(r.player->view().playlistLines(), (std::vector<std::string>{"1 - a.mp3", "2 - b.mp3"}));
        EXPECT_EQ(r.selectors.selectors[0].missing(), (std::vector<bool>{false, false}));
    }
}

// The marks follow the files at the playlist check's slow tick, both ways, and nothing looks
// for a file between two ticks; the check shows no box and reports nothing.
TEST(PlayerMissingEntry, MarksFollowTheFilesAtTheSlowCheckOnly)
{
    MissingEntryRig r;
    const int period = timerEntry(StationTimer::PlaylistCheck).intervalMs;
    // The check has to be slow, and the first run below needs a length well above one step.
    ASSERT_GE(period, 1000);
    r.existing.insert(MissingEntryRig::kB);
    // Look-ups made while the rig was set up are not to count.
    r.looks = 0;
    // One step short of the check. The file is already there, yet the mark still says missing and
    // nobody has looked.
    r.runFor(period - 10);
    EXPECT_EQ(r.looks, 0);
    EXPECT_EQ(r.player->view().playlistMissing(), (std::vector<bool>{false, true}));
    r.runFor(10);
    // One look-up for each of the two entries.
    EXPECT_EQ(r.looks, 2);
    EXPECT_EQ(r.player->view().playlistMissing(), (std::vector<bool>{false, false}));
    EXPECT_EQ(r.player->view().playlistLines(), (std::vector<std::string>{"1 - a.mp3", "2 - b.mp3"}));
    EXPECT_EQ(r.selectors.selectors[0].missing(), (std::vector<bool>{false, false}));

    // The other direction: a file that was there disappears, and the next check marks its entry.
    r.existing.erase("/msg/a.mp3");
    r.runFor(period);
    EXPECT_EQ(r.player->view().playlistLines(), (std::vector<std::string>{"1 - a.mp3 (отсутствует)", "2 - b.mp3"}));
    EXPECT_EQ(r.selectors.selectors[0].missing(), (std::vector<bool>{true, false}));
    EXPECT_EQ(r.selectors.selectors[0].selected(), 1);
    EXPECT_TRUE(r.dialogs.shown.empty());
    EXPECT_TRUE(r.reports.empty());

    // Removing an entry takes its mark with it.
    r.player->view().playlistSelection.set(0);
    r.player->menuRemoveFile();
    // The marks were {true, false}. Removing entry 0 takes the first away and b.mp3 moves up with
    // its own, so {false} is left.
    EXPECT_EQ(r.player->view().playlistMissing(), std::vector<bool>{false});
    EXPECT_EQ(r.selectors.selectors[0].missing(), std::vector<bool>{false});
}

} // namespace
} // namespace darvent
