// The hidden simulation panels: key toggles with their latches on the station's own key
// state, simulated contacts built by "Применить" and cleared by "Сброс", their substitution
// at the scenario tick with its journal lines and status-strip warning, and the "Step Auto"
// status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"
#include "core/station/station_probe.h"
#include "fake_journal_file_system.h"
#include "scenario_fixture.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

using ScenarioSimulation = ScenarioFixture;

// The first poll that finds Ctrl and F1 together flips the panels, and later polls do nothing
// until F1 itself has been let go. Releasing Ctrl alone does not open the latch, so a held or
// bouncing modifier cannot make the panels flicker.
TEST_F(ScenarioSimulation, HeldCtrlF1TogglesOnceAndAgainAfterRelease)
{
    KeyTracker keys;
    keys.press(Key::Control);
    keys.press(Key::F1);
    for (int i = 0; i < 100; ++i) // one second of receive polls
        scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().simulationPanelsVisible.get());
    EXPECT_FALSE(simulation().monitorPanelsVisible.get());
    keys.release(Key::Control); // F1 still held: the latch stays closed
    scenarios.receivePoll(keys);
    // Ctrl goes down a second time while F1 has never come up. If releasing Ctrl had reopened the
    // latch, this poll would hide the panels again.
    keys.press(Key::Control);
    scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().simulationPanelsVisible.get());
    keys.release(Key::Control);
    keys.release(Key::F1);
    scenarios.receivePoll(keys);
    keys.press(Key::Control);
    keys.press(Key::F1);
    scenarios.receivePoll(keys);
    EXPECT_FALSE(simulation().simulationPanelsVisible.get());

    // Ctrl is still down from the step above, so only the function key changes. The two polls
    // prove that F2 has a latch as well: a second flip would leave the monitor panels hidden.
    keys.release(Key::F1);
    keys.press(Key::F2);
    scenarios.receivePoll(keys);
    scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().monitorPanelsVisible.get());
    EXPECT_FALSE(simulation().simulationPanelsVisible.get());
}

// Key events between receive polls, as the station's windows receive them: "+C" / "-C" press
// and release Ctrl ("F1", "F2" likewise), "lost" is the station losing the keyboard to
// another program, "|" a receive poll. After each poll the panels read "s" (simulation
// panels shown), "m" (monitor panels shown), both, or "-".
std::string panelsAfterEachPoll(const std::string& script)
{
    // Each call builds its own scheduler, scenarios and key state, so a script starts with both
    // panels hidden, no key held and no latch closed by an earlier row.
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    FakeScenarioInputs inputs;
    FakeScenarioPlayer player{scheduler};
    JournalRig journal;
    CommandImage image;
    Scenarios scenarios{scheduler, inputs, player, journal.events, image};
    KeyTracker keys;
    std::string shown;
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        // The panels are sampled only here, so the returned string has one word for each "|" in
        // the script. The other words just change the key state that the next poll will see.
        if (word == "|") {
            scenarios.receivePoll(keys);
            const auto& sim = scenarios.simulation();
            std::string state;
            if (sim.simulationPanelsVisible.get())
                state += "s";
            if (sim.monitorPanelsVisible.get())
                state += "m";
            shown += (shown.empty() ? "" : " ") + (state.empty() ? std::string("-") : state);
        } else if (word == "lost") {
            // The held keys are dropped without release calls, because the releases will go to the
            // other program and never reach this tracker.
            keys.forgetAll();
        } else {
            // The first character is the direction and the rest names the key, so "+F1" is a press
            // of F1. A name other than C or F1 falls through to F2, so a further key needs its own
            // branch here.
            const Key key = word.substr(1) == "C" ? Key::Control : word.substr(1) == "F1" ? Key::F1 : Key::F2;
            if (word[0] == '+')
                keys.press(key);
            else
                keys.release(key);
        }
    }
    return shown;
}

TEST(InputSimulationKeys, TogglesFollowOnlyTheKeysTheStationReceived)
{
    struct Case {
        const char* what;
        const char* script;
        const char* panels;
    };
    // The rows fix two rules. A press counts at the next poll even if the key is already up again,
    // so "+C +F1 -F1 -C |" gives "s". That poll also uses the press up: in "+F1 -F1 | +C |" the
    // tap of F1 is gone when Ctrl arrives, giving "- -". A key that is still held can pair with a
    // later tap, as in the last row.
    const Case cases[] = {
        {"a Ctrl+F1 tap between two polls toggles once", "+C +F1 -F1 -C | |", "s s"},
        {"a tap in each of two poll periods toggles back", "+C +F1 -F1 -C | | +C +F1 -F1 -C |", "s s -"},
        {"a Ctrl+F2 tap opens the monitor panels only", "+C +F2 -F2 -C |", "m"},
        {"F1 held when another program took the keyboard, Ctrl pressed later", "+F1 | lost | +C |", "- - -"},
        {"Ctrl held when another program took the keyboard, F1 pressed later", "+C | lost | +F1 |", "- - -"},
        {"both held, lost, then both released elsewhere: the next Ctrl+F1 toggles back",
         "+C +F1 | lost | +C +F1 |", "s s -"},
        {"keys pressed again after the keyboard came back count", "+F1 lost +C +F1 |", "s"},
        {"a press is taken by the poll that saw it", "+F1 -F1 | +C |", "- -"},
        {"F1 held, Ctrl tapped between polls", "+F1 | +C -C | -F1 |", "- s s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelsAfterEachPoll(c.script), c.panels) << c.what << ": " << c.script;
}

// A box index is a bit number within its part, and KcHigh fills the upper byte of the 16-bit KC
// value: box 3 gives 0x08, shifted to 0x0800. Adding box 0 of KcLow gives 0x0801, so applying one
// half must keep the other.
TEST_F(ScenarioSimulation, BoxesActOnlyThroughApplyAndEachPanelSetsItsOwnPart)
{
    auto& sim = simulation();
    sim.boxes[static_cast<std::size_t>(SimulatedPart::KcHigh)][3].set(true); // captioned 12
    EXPECT_EQ(sim.simulatedKc(), 0);
    sim.apply(SimulatedPart::KcHigh);
    EXPECT_EQ(sim.simulatedKc(), 0x0800);
    sim.boxes[static_cast<std::size_t>(SimulatedPart::KcLow)][0].set(true);
    sim.apply(SimulatedPart::KcLow);
    EXPECT_EQ(sim.simulatedKc(), 0x0801);
    // Reset clears the applied value and the ticks of its own part together; a tick left behind
    // would come back with the next apply.
    sim.reset(SimulatedPart::KcLow); // groups 9 ... 16 stay
    EXPECT_EQ(sim.simulatedKc(), 0x0800);
    EXPECT_FALSE(sim.boxes[static_cast<std::size_t>(SimulatedPart::KcLow)][0].get());
    EXPECT_TRUE(sim.boxes[static_cast<std::size_t>(SimulatedPart::KcHigh)][3].get());
    // Bits 7 and 2 give 0x80 + 0x04 = 0x84. The value is read again at the end to show that
    // resetting the ModBus part leaves it alone.
    sim.boxes[static_cast<std::size_t>(SimulatedPart::Dk)][7].set(true);
    sim.boxes[static_cast<std::size_t>(SimulatedPart::Dk)][2].set(true);
    sim.apply(SimulatedPart::Dk);
    EXPECT_EQ(sim.simulatedDk(), 0x84);
    sim.boxes[static_cast<std::size_t>(SimulatedPart::Mb)][1].set(true);
    sim.apply(SimulatedPart::Mb);
    EXPECT_EQ(sim.simulatedMb(), 0x02);
    sim.reset(SimulatedPart::Mb);
    EXPECT_EQ(sim.simulatedMb(), 0);
    EXPECT_EQ(sim.simulatedDk(), 0x84);
}

// The same applied value is run twice, first with the panels hidden and then shown, so visibility
// is the only thing that decides whether group 12 or the real group 9 is heard.
TEST_F(ScenarioSimulation, SimulatedGroupTwelveRunsWhileThePanelsAreShown)
{
    arm(Source::KC, 12, 1);
    inputs.status[kStatusKcHigh] = 0x01; // the real contacts: group 9
    simulation().boxes[static_cast<std::size_t>(SimulatedPart::KcHigh)][3].set(true);
    simulation().apply(SimulatedPart::KcHigh);
    startRun();
    ticks(1);
    // Hidden panels: the stored values do nothing.
    EXPECT_EQ(inputs.status[kStatusKcHigh], 0x01);
    EXPECT_EQ(group(Source::KC, 9).inputLamp.get(), colors::kLime);
    // Ends the first run, so that the second one picks its source afresh with the panels shown.
    engine().startStopPressed();

    KeyTracker keys;
    keys.press(Key::Control);
    keys.press(Key::F1);
    scenarios.receivePoll(keys);
    inputs.status[kStatusDk] = 0x10;
    inputs.modbus = 0x40;
    startRun();
    ticks(1);
    // The substitution overwrites the status bytes themselves. The high byte becomes 0x08, which
    // is group 9 + 3 = 12, and the parts with nothing applied become 0 instead of keeping their
    // real contacts.
    EXPECT_EQ(inputs.status[kStatusKcHigh], 0x08);
    EXPECT_EQ(inputs.status[kStatusKcLow], 0x00);
    EXPECT_EQ(inputs.status[kStatusDk], 0x00); // the real paging-console contact is hidden too
    EXPECT_EQ(inputs.modbus, 0x40);            // the ModBus byte is not substituted here
    EXPECT_EQ(engine().activeSource(), static_cast<int>(Source::KC));
    EXPECT_EQ(group(Source::KC, 12).inputLamp.get(), colors::kLime);
    EXPECT_EQ(group(Source::KC, 9).inputLamp.get(), colors::kGrey);
    // With the tick above this makes 45 ticks, by which time the journal names the simulated group
    // like a real one.
    ticks(44);
    EXPECT_EQ(journalTexts().back(), "Активация шага 12_1 алгоритма оповещения групп от KC5120-05");
}

// The text is read after a receive poll both times: once before any run, where the cursor stands
// at 1.1, and once while the player is busy.
TEST_F(ScenarioSimulation, StatusLineShowsTheCursorAndBusy)
{
    KeyTracker keys;
    scenarios.receivePoll(keys);
    EXPECT_EQ(simulation().statusText.get(), "Step Auto = 1.1: Busy_mp3 = 0");
    arm(Source::DK, 3, 2, 3, 0, 0x01);
    // 0x04 is bit 2, so contact 3 starts group 3, and the cursor reaches its step 2 within the ten
    // ticks.
    inputs.status[kStatusDk] = 0x04;
    startRun();
    ticks(10);
    scenarios.receivePoll(keys);
    EXPECT_EQ(simulation().statusText.get(), "Step Auto = 3.2: Busy_mp3 = 1");
}

void pressCtrlF1(KeyTracker& keys)
{
    keys.press(Key::Control);
    keys.press(Key::F1);
}

void releaseCtrlF1(KeyTracker& keys)
{
    keys.release(Key::F1);
    keys.release(Key::Control);
}

int linesStartingWith(const std::vector<std::string>& lines, const std::string& head)
{
    // rfind with position 0 can match only at the start of the line, so this is a prefix test that
    // does not search the rest. An empty head would count all lines.
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

TEST_F(ScenarioSimulation, SwitchingIsJournalledAndTheRealContactsCountAgainAfterwards)
{
    arm(Source::DK, 1, 1);
    inputs.status[kStatusDk] = 0x01; // a real paging-console contact, held throughout
    KeyTracker keys;
    pressCtrlF1(keys);
    scenarios.receivePoll(keys);
    releaseCtrlF1(keys);
    // This poll sees the keys up and opens the latch. Without it the second Ctrl+F1 below would be
    // taken as the first one still held.
    scenarios.receivePoll(keys);
    ASSERT_TRUE(simulation().simulationPanelsVisible.get());
    startRun();
    ticks(40);
    EXPECT_EQ(inputs.status[kStatusDk], 0x00); // the simulated byte stands in for the contact
    EXPECT_EQ(linesStartingWith(journalTexts(), "Источник:"), 0);
    // The switch is journalled at the poll, before the run starts, so it stands ahead of the run's
    // own lines.
    EXPECT_EQ(journalTexts().front(), "Имитация входов включена");

    pressCtrlF1(keys);
    scenarios.receivePoll(keys);
    ASSERT_FALSE(simulation().simulationPanelsVisible.get());
    EXPECT_EQ(journalTexts().back(), "Имитация входов отключена");
    // Three polls have passed but only two of them flipped the panels, so there is one line for
    // each flip and none for a plain poll.
    EXPECT_EQ(linesStartingWith(journalTexts(), "Имитация входов"), 2);
    // The substitution left 0x00 in the shared status byte, and hiding the panels does not bring
    // the old value back. The contact has to be written again before the run can hear it.
    inputs.status[kStatusDk] = 0x01; // the controller's next status frame
    ticks(40);
    EXPECT_EQ(inputs.status[kStatusDk], 0x01); // nothing is substituted any more
    EXPECT_GT(linesStartingWith(journalTexts(), "Источник:"), 0);
}

TEST(InputSimulationJournal, SwitchingWritesDatedLinesThroughTheJournal)
{
    FakeJournalFileSystem files;
    FakeClock clock;
    clock.time = LocalDateTime{2023, 12, 11, 9, 5, 7, 0};
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
    journal.open();
    ASSERT_TRUE(journal.isOpen());
    ScenarioJournal words(journal);
    InputSimulation simulation(words);
    KeyTracker keys;
    pressCtrlF1(keys);
    simulation.pollKeys(keys);
    releaseCtrlF1(keys);
    simulation.pollKeys(keys);
    // The clock is changed between the two switches to show that a line takes its time when it is
    // written, not when the journal is opened.
    clock.time.second = 30;
    pressCtrlF1(keys);
    simulation.pollKeys(keys);
    const std::deque<std::string> expected{"[11.12.2023/9:05:07] [Имитация входов включена]",
                                           "[11.12.2023/9:05:30] [Имитация входов отключена]"};
    EXPECT_EQ(journal.view().lines(), expected);
    // The view holds UTF-8 lines without endings, while the file holds the same lines in code page
    // 1251, each closed by CR LF. In the stamp the hour has no leading zero, but minutes and
    // seconds do.
    EXPECT_EQ(files.files.at(journal.currentPath()).bytes, cp1251::fromUtf8(expected[0] + "\r\n" + expected[1] + "\r\n"));
}

// A whole station on fakes, with its own key state, running the paging console's group 1.
struct RunningStation {
    RunningStation()
    {
        scheduler.createStationTimers();
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        station->create();
        station->activate(1280);
        // The group is enabled, its first step armed and a console selected before the start
        // press, so the run begins with a complete scenario.
        auto& group = station->views().scenarios.tables.table(Source::DK).group(1);
        group.enabled.set(true);
        group.step(1).armed.set(true);
        station->views().scenarios.operations.selectSource(1);
        station->views().scenarios.operations.startStopPressed();
    }

    // Journal lines of contacts while the paging console's contact 1 is held for `ms`.
    int contactLinesWhileHeld(int ms)
    {
        // The count covers the whole journal since the station was built, not just the lines added
        // during `ms`, so compare stations only after equal histories.
        StationProbe{*station}.substituteStatusByte(kStatusDk, 0x01);
        scheduler.advance(ms);
        return linesStartingWith(fakes.journal.lines, "Источник:");
    }
    const Caption& warning() const { return station->shell().inputSimulationCaption.get(); }

    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    // Declared last and therefore destroyed first, while the scheduler, fakes, driver and ports
    // handed to its environment still exist.
    std::unique_ptr<Station> station;
};

TEST(StationKeys, F1LetGoInAnotherProgramDoesNotHideARealContact)
{
    RunningStation s;
    ASSERT_TRUE(s.station->runFlags().active);
    s.fakes.keys.press(Key::F1); // in the station
    s.scheduler.advance(10);
    s.fakes.keys.forgetAll(); // another program takes the keyboard and sees F1 released
    s.scheduler.advance(1000);
    s.fakes.keys.press(Key::Control); // back in the station
    s.scheduler.advance(10);
    // Had the stale F1 paired with Ctrl, the simulated byte 0 would replace contact 1 and this
    // count would fall short of the untouched station's.
    const int stuck = s.contactLinesWhileHeld(9400);

    RunningStation untouched; // the same station with no key touched
    // 10 + 1000 + 10 = 1020 ms, the time the first station has already run, so both hold the
    // contact over the same stretch of their timers.
    untouched.scheduler.advance(1020);
    const int plain = untouched.contactLinesWhileHeld(9400);
    // Without this check two stations that heard nothing would also compare equal.
    EXPECT_GT(plain, 0);
    EXPECT_EQ(stuck, plain);
    EXPECT_FALSE(s.station->views().scenarios.simulation.simulationPanelsVisible.get());
    EXPECT_FALSE(s.warning().visible);
    EXPECT_EQ(linesStartingWith(s.fakes.journal.lines, "Имитация"), 0);
}

TEST(StationKeys, StatusStripWarnsWhileSimulatedInputsReplaceTheRealOnes)
{
    RunningStation s;
    EXPECT_FALSE(s.warning().visible);
    pressCtrlF1(s.fakes.keys);
    s.scheduler.advance(10);
    EXPECT_EQ(s.warning(), (Caption{"Имитация входов: реальные входы не учитываются", colors::kRed, true}));
    EXPECT_EQ(s.fakes.journal.lines.back(), "Имитация входов включена");
    releaseCtrlF1(s.fakes.keys);
    // The release needs a poll of its own before the next press, or the latch would swallow the
    // second Ctrl+F1 and the warning would stay.
    s.scheduler.advance(10);
    pressCtrlF1(s.fakes.keys);
    s.scheduler.advance(10);
    EXPECT_FALSE(s.warning().visible);
    EXPECT_EQ(s.fakes.journal.lines.back(), "Имитация входов отключена");
}

} // namespace
} // namespace darvent
