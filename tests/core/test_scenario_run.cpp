// Scenario execution in virtual time: the road of an alert from a contact to the plays of
// its message, the pace of the passes, arbitration between the sources, and the run's
// start, stop, pause and resume.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenario_fixture.h"

namespace darvent {
namespace {

// The run writes this line at each position of group 3 that the cursor visits while contact 3 is
// on, which is why it repeats in the expected journals.
const std::string kDk3 = "Источник:DK-5230 адр. 1/контакт 3";

class ScenarioRun : public ScenarioFixture {
protected:
    // DK contact 3: step 3_2 plays message 4 twice to alert groups 1 and 3 (delay 2 s,
    // pause 1 s, each play 3 s). The run starts at t = 0; ticks come at 50, 100, ...
    void contact3Scenario()
    {
        // Message 3 is a playlist index, so the fourth entry; repeat index 1 means two plays; 0x05
        // has bits 0 and 2 set, for alert groups 1 and 3.
        arm(Source::DK, 3, 2, /*message*/ 3, /*repeatIndex*/ 1, 0x05);
        // Bit 2 stands for contact 3: contacts count from 1, bits from 0.
        inputs.status[kStatusDk] = 0x04;
        startRun(1);
    }
};

TEST_F(ScenarioRun, ContactThreeBecomesTwoPlaysOfItsMessageAndTheCursorMovesOn)
{
    contact3Scenario();
    // With nothing to wait for, each tick visits one position, four per group. Position (g, s)
    // comes at tick (g - 1) * 4 + s, so (3, 2) comes at tick 10, which is t = 500.
    ticks(1); // t = 50: the pass starts at (1, 1)
    EXPECT_TRUE(engine().dkPassInProgress());
    EXPECT_EQ(engine().cursor(), (StepCursor{1, 1}));
    EXPECT_EQ(group(Source::DK, 3).inputLamp.get(), colors::kLime);
    EXPECT_EQ(group(Source::DK, 2).inputLamp.get(), colors::kGrey);

    ticks(8); // t = 450
    EXPECT_EQ(engine().cursor(), (StepCursor{3, 1}));
    // Groups 1 and 2 have no contact and leave no line; the first source line comes from (3, 1),
    // where nothing is armed.
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Запуск выполнения сценария группы", kDk3}));
    EXPECT_EQ(entry(98), 0);
    EXPECT_EQ(entry(101), 0);

    ticks(1); // t = 500: step 3_2 executes
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Запуск выполнения сценария группы", kDk3, kDk3,
                                                        "Активация шага 3_2 алгоритма оповещения"}));
    EXPECT_EQ(entry(98), 0x05);
    EXPECT_EQ(entry(99), 0);
    EXPECT_EQ(entry(101), 1);
    EXPECT_TRUE(player.busy());
    EXPECT_TRUE(player.locked);
    EXPECT_EQ(player.volume, 12);
    EXPECT_EQ(step(Source::DK, 3, 2).labelColor.get(), colors::kLime);
    EXPECT_EQ(group(Source::DK, 3).labelColor.get(), colors::kLime);
    // The run works on its own copy of the armed flags and clears the flag once the step has run.
    // That is what keeps a step to one execution per pass without touching the operator's box.
    EXPECT_FALSE(engine().stepArmed(Source::DK, 3, 2));
    EXPECT_TRUE(step(Source::DK, 3, 2).armed.get()); // the box itself stays ticked

    // 2 s delay, 3 s play, 1 s pause, 3 s play: the cursor waits at (3, 2) until 9.5 s.
    advanceTo(9500);
    // From t = 500: the 2 s delay gives a first play at 2500, ending at 5500; the 1 s pause gives
    // the second at 6500, ending at 9500. The cursor only leaves on the tick after that.
    ASSERT_EQ(player.plays.size(), 2u);
    EXPECT_EQ(player.plays[0].entry, 3);
    EXPECT_EQ(player.plays[0].at, 2500);
    EXPECT_EQ(player.plays[1].entry, 3);
    EXPECT_EQ(player.plays[1].at, 6500);
    EXPECT_EQ(engine().cursor(), (StepCursor{3, 2}));
    EXPECT_EQ(journalTexts().size(), 4u);
    EXPECT_FALSE(player.busy());

    ticks(1);
    EXPECT_EQ(engine().cursor(), (StepCursor{3, 3}));
    EXPECT_EQ(journalTexts().back(), kDk3);
    EXPECT_EQ(journalTexts().size(), 5u);
    EXPECT_EQ(player.plays.size(), 2u);
}

TEST_F(ScenarioRun, ControllerGroupsTwoAndNineRunInOnePassInGroupOrder)
{
    // Group 9 is armed before group 2 on purpose, so the order seen below has to come from the
    // group numbers and not from the order of arming.
    arm(Source::KC, 9, 1, -1, 0, 0x80);
    arm(Source::KC, 2, 1, -1, 0, 0x01);
    // The low byte holds groups 1 to 8 and the high byte 9 to 16: bit 1 of the low one is group 2,
    // bit 0 of the high one is group 9.
    inputs.status[kStatusKcLow] = 0x02;
    inputs.status[kStatusKcHigh] = 0x01;
    startRun();

    bool sawGroup9Lit = false;
    // 16 groups of four positions make 64 ticks, one whole pass. Neither step has a message, so
    // nothing holds the cursor longer.
    for (int i = 0; i < 64; ++i) {
        ticks(1);
        EXPECT_EQ(engine().activeSource(), static_cast<int>(Source::KC));
        if (engine().cursor().group == 9 && tables().kcLabelsLit()[8])
            sawGroup9Lit = true;
    }
    EXPECT_TRUE(sawGroup9Lit);
    EXPECT_EQ(view().sourceLampOf(Source::KC).get(), colors::kLime);
    EXPECT_EQ(view().sourceLampOf(Source::DK).get(), colors::kGrey);

    const auto lines = journalTexts();
    const auto at = [&](const std::string& text) {
        // A text that is not found gives the number of lines. Both results are therefore checked
        // against the size before they are compared or used as an index.
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    const auto step2 = at("Активация шага 2_1 алгоритма оповещения групп от KC5120-05");
    const auto step9 = at("Активация шага 9_1 алгоритма оповещения групп от KC5120-05");
    ASSERT_LT(step2, static_cast<long>(lines.size()));
    ASSERT_LT(step9, static_cast<long>(lines.size()));
    EXPECT_LT(step2, step9);
    EXPECT_EQ(lines[static_cast<std::size_t>(step9 - 1)], "Источник:KC5120-05/контакт 9");
    // The step of group 9 ran last and replaced the 0x01 that group 2 had set.
    EXPECT_EQ(entry(98), 0x80);
    // Both steps in the same pass: one silence at its start.
    EXPECT_EQ(player.silences, 1);
}

TEST_F(ScenarioRun, ModbusInputDuringAPagingConsolePassWaitsForItsEnd)
{
    engine().selectPriority(4); // MB->DK->KC
    arm(Source::DK, 1, 1);
    arm(Source::MB, 1, 1);
    inputs.status[kStatusDk] = 0x01;
    startRun();
    // Three ticks bring the DK pass to (1, 3); the 29 that follow bring it to the 32nd and last
    // position, (8, 4).
    ticks(3);
    inputs.modbus = 0x01;
    // The DK pass (32 positions from the first tick) runs to its end although MB is first.
    ticks(29);
    EXPECT_EQ(engine().activeSource(), static_cast<int>(Source::DK));
    EXPECT_TRUE(engine().dkPassInProgress());
    ticks(1); // pass end
    EXPECT_FALSE(engine().dkPassInProgress());
    ticks(1); // arbitration picks MB now
    EXPECT_EQ(engine().activeSource(), static_cast<int>(Source::MB));
    EXPECT_TRUE(engine().passInProgress(Source::MB));

    const auto lines = journalTexts();
    // The four DK source lines are the four positions of group 1, the first of them followed by
    // its step. The MB lines come after all of them, although its input went on at the third tick.
    const std::vector<std::string> expected{"Запуск выполнения сценария группы",
                                            "Источник:DK-5230 адр. 1/контакт 1",
                                            "Активация шага 1_1 алгоритма оповещения групп",
                                            "Источник:DK-5230 адр. 1/контакт 1",
                                            "Источник:DK-5230 адр. 1/контакт 1",
                                            "Источник:DK-5230 адр. 1/контакт 1",
                                            "Источник: ModBus/контакт 1",
                                            "Активация шага 1_1 алгоритма оповещения групп от ModBus"};
    EXPECT_EQ(lines, expected);
}

TEST_F(ScenarioRun, ContactsDroppingDuringAPassLetItFinishAndEndBroadcast)
{
    struct Case {
        bool operatorBroadcast;
        std::uint8_t broadcastAfter;
    };
    // The operator's own broadcast decides what is left in entry 101 after the pass: it drops to 0
    // without one and stays 1 with one.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.operatorBroadcast);
        inputs.broadcast = c.operatorBroadcast;
        arm(Source::DK, 2, 1, -1, 0, 0x03);
        inputs.status[kStatusDk] = 0x02;
        // The player is shared by both cases, so the passes of this run are counted as a
        // difference. One silence marks one pass start.
        const int silencesBefore = player.silences;
        startRun();
        ticks(6); // (2, 1) executed at the 5th tick
        EXPECT_EQ(entry(101), 1);
        EXPECT_EQ(entry(99), 0);
        // The contact goes off in the middle of the pass. The group's lamp stays lit up to the
        // last position and goes grey only when the pass ends.
        inputs.status[kStatusDk] = 0;
        ticks(26); // up to (8, 4): still the same pass
        EXPECT_TRUE(engine().dkPassInProgress());
        EXPECT_EQ(group(Source::DK, 2).inputLamp.get(), colors::kLime);
        ticks(1); // the pass ends
        EXPECT_FALSE(engine().dkPassInProgress());
        EXPECT_EQ(entry(101), c.broadcastAfter);
        EXPECT_EQ(entry(99), 1);
        EXPECT_EQ(group(Source::DK, 2).inputLamp.get(), colors::kGrey);
        // More than a whole DK pass of 33 ticks goes by, so a pass wrongly started again would
        // show up in the silence count.
        ticks(40);
        EXPECT_FALSE(engine().dkPassInProgress());
        EXPECT_EQ(engine().activeSource(), 0);
        EXPECT_EQ(player.silences - silencesBefore, 1); // exactly one pass in this run
        engine().startStopPressed();
    }
}

TEST_F(ScenarioRun, AnEmptyPassTakesFourTicksPerGroupAndOneIdleTick)
{
    struct Case {
        Source source;
        int ticks;
    };
    // Four ticks per group plus the one that ends the pass: 8 * 4 + 1 = 33 for DK and MB, 16 * 4 +
    // 1 = 65 for KC.
    for (const Case c : {Case{Source::DK, 33}, Case{Source::KC, 65}, Case{Source::MB, 33}}) {
        SCOPED_TRACE(static_cast<int>(c.source));
        // Inputs of the case before are cleared, or its source would still compete in the
        // arbitration.
        inputs.status = {};
        inputs.modbus = 0;
        if (c.source == Source::DK)
            inputs.status[kStatusDk] = 0x80;
        else if (c.source == Source::KC)
            inputs.status[kStatusKcHigh] = 0x80;
        else
            inputs.modbus = 0x80;
        // The contact set above is the top bit, so the last group of the source. Even then the
        // pass walks through every group before it.
        group(c.source, groupCount(c.source)).enabled.set(true); // enabled, nothing armed
        startRun();
        std::vector<int> passStarts;
        // The extra tick reaches the start of a fourth pass. For DK the starts are at ticks 1, 34,
        // 67 and 100.
        for (int i = 1; i <= 3 * c.ticks + 1; ++i) {
            const int before = player.silences;
            ticks(1);
            if (player.silences != before)
                passStarts.push_back(i);
        }
        EXPECT_EQ(passStarts, (std::vector<int>{1, 1 + c.ticks, 1 + 2 * c.ticks, 1 + 3 * c.ticks}));
        engine().startStopPressed();
    }
}

TEST_F(ScenarioRun, StepsRunOncePerPassAndBoxesChangedDuringAPassCountFromTheNext)
{
    arm(Source::DK, 1, 1);
    inputs.status[kStatusDk] = 0x01;
    startRun();
    ticks(2);
    group(Source::DK, 1).enabled.set(false); // takes effect after this pass
    EXPECT_TRUE(engine().groupEnableCopy(Source::DK, 1));
    // 2 + 31 = 33 ticks: the last of them ends the pass and takes fresh copies, so the box cleared
    // at tick 2 is seen only now.
    ticks(31); // end of the first pass and its idle tick
    EXPECT_FALSE(engine().groupEnableCopy(Source::DK, 1));
    EXPECT_TRUE(engine().stepArmed(Source::DK, 1, 1)); // armed again for the next pass
    // Ticked again after the copies for pass 2 were taken, so that pass still leaves the group out
    // and only pass 3 sees it.
    group(Source::DK, 1).enabled.set(true);
    ticks(33 * 2);
    // Pass 1 executed the step; pass 2 took the copy with the group disabled; pass 3 ran it again.
    const auto lines = journalTexts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Активация шага 1_1 алгоритма оповещения групп"), 2);
}

TEST_F(ScenarioRun, StopDuringAPlayingStepSilencesAndClearsTheAlert)
{
    contact3Scenario();
    // Differs from the 12 used during the run, so the check below can tell that a stop puts the
    // saved volume back.
    player.savedVolume = 7;
    // The first play lasts from 2500 to 5500.
    advanceTo(3000); // the first play is running
    ASSERT_EQ(player.state(), FakePlayerState::Playing);
    engine().startStopPressed();

    EXPECT_FALSE(engine().running());
    EXPECT_EQ(player.state(), FakePlayerState::Stopped);
    EXPECT_FALSE(player.busy());
    EXPECT_EQ(player.emptyFrames, 1);
    EXPECT_FALSE(player.locked);
    EXPECT_EQ(player.volume, 7);
    EXPECT_EQ(entry(98), 0);
    EXPECT_EQ(entry(101), 0);
    EXPECT_EQ(entry(99), 0); // a stop leaves the block choice
    EXPECT_EQ(entry(92), 1);
    EXPECT_FALSE(engine().dkPassInProgress());
    EXPECT_FALSE(scheduler.timer(StationTimer::ScenarioStep).enabled());
    EXPECT_EQ(journalTexts().back(), "Остановка выполнения сценария");
    EXPECT_EQ(view().startStopScen.get(), (ButtonFace{"Запустить сценарий", {0, 85, 85}, true, true}));
    EXPECT_FALSE(view().pauseScen.get().visible);
    EXPECT_EQ(view().tabImage.get(), kTabImageStopped);
    EXPECT_TRUE(view().alertSourceEnabled.get());
    EXPECT_TRUE(view().priorityEnabled.get());
    EXPECT_TRUE(view().controllerAddressEnabled.get());
    EXPECT_TRUE(tables().panelsEnabled.get());
    EXPECT_EQ(tables().panelColor.get(), colors::kBlack);
    // The second play was due at 6500. Going far past it shows that the stop also dropped the
    // repeats still to come.
    advanceTo(20000);
    EXPECT_EQ(player.plays.size(), 1u);
}

TEST_F(ScenarioRun, PauseAndResumeDuringAMessageDoNotReplayItAndTheCursorMovesOn)
{
    contact3Scenario();
    advanceTo(3000);
    ASSERT_EQ(player.state(), FakePlayerState::Playing);
    engine().pausePressed();
    EXPECT_TRUE(engine().paused());
    EXPECT_EQ(player.state(), FakePlayerState::Stopped);
    EXPECT_FALSE(player.busy());
    EXPECT_FALSE(scheduler.timer(StationTimer::ScenarioStep).enabled());
    EXPECT_EQ(view().pauseScen.get(), (ButtonFace{"Продолжить сценарий", {0, 85, 85}, true, true}));
    // A pause opens the console choice and the tables for changes, while the priority stays locked
    // until the run ends.
    EXPECT_TRUE(view().alertSourceEnabled.get());
    EXPECT_FALSE(view().priorityEnabled.get());
    EXPECT_TRUE(tables().panelsEnabled.get());
    EXPECT_TRUE(group(Source::MB, 5).relayEnabled.get());
    EXPECT_EQ(journalTexts().back(), "Приостановка выполнения сценария");
    // Passes 6500, when the second play was due: neither the plays nor the cursor move during a
    // pause.
    advanceTo(8000);
    EXPECT_EQ(engine().cursor(), (StepCursor{3, 2}));

    engine().pausePressed();
    EXPECT_FALSE(engine().paused());
    EXPECT_EQ(journalTexts().back(), "Продолжение выполнения сценария");
    EXPECT_EQ(view().pauseScen.get(), (ButtonFace{"Приостановить сценарий", {100, 0, 0}, true, true}));
    EXPECT_FALSE(view().alertSourceEnabled.get());
    EXPECT_FALSE(tables().panelsEnabled.get());
    EXPECT_EQ(tables().panelColor.get(), (Rgb{79, 79, 79}));
    // The step was spent when it started, so the resumed run does not wait for it or repeat it;
    // the first tick already goes on to (3, 3).
    ticks(1);
    EXPECT_EQ(engine().cursor(), (StepCursor{3, 3}));
    // The rest of the pass plays nothing; the next pass reaches step 3_2 only later.
    ticks(40);
    EXPECT_EQ(player.plays.size(), 1u);
}

TEST_F(ScenarioRun, StartLocksTheTablesAndTakesTheCopies)
{
    // Only step 3 of the group is armed, so the checks on steps 3 and 2 show that the copy is
    // taken step by step.
    arm(Source::MB, 4, 3);
    // Lit by hand before the start, to see that the start puts out lamps left over from earlier.
    group(Source::KC, 5).inputLamp.set(colors::kLime);
    startRun(3);
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Запуск выполнения сценария группы"}));
    EXPECT_EQ(view().tabImage.get(), kTabImageRunning);
    EXPECT_FALSE(view().alertSourceEnabled.get());
    EXPECT_FALSE(view().priorityEnabled.get());
    EXPECT_FALSE(view().controllerAddressEnabled.get());
    EXPECT_EQ(group(Source::KC, 5).inputLamp.get(), colors::kGrey);
    EXPECT_FALSE(group(Source::MB, 1).relayEnabled.get());
    EXPECT_FALSE(tables().panelsEnabled.get());
    EXPECT_EQ(tables().panelColor.get(), (Rgb{79, 79, 79}));
    EXPECT_EQ(view().pauseScen.get(), (ButtonFace{"Приостановить сценарий", {100, 0, 0}, true, true}));
    EXPECT_EQ(view().startStopScen.get(), (ButtonFace{"Остановить сценарий", {100, 0, 0}, true, true}));
    EXPECT_TRUE(engine().groupEnableCopy(Source::MB, 4));
    EXPECT_TRUE(engine().stepArmed(Source::MB, 4, 3));
    EXPECT_FALSE(engine().stepArmed(Source::MB, 4, 2));
    EXPECT_TRUE(scheduler.timer(StationTimer::ScenarioStep).enabled());
    // No input: every tick ends after the source lamps.
    ticks(10);
    EXPECT_EQ(engine().activeSource(), 0);
    EXPECT_EQ(engine().cursor(), (StepCursor{1, 1}));
}

TEST_F(ScenarioRun, PauseIsIgnoredWithoutARunAndStartIsRefusedWhileScenariosAreOff)
{
    engine().pausePressed();
    EXPECT_FALSE(engine().paused());
    // Source 0 switches scenarios off. The button and the unattended start both refuse then, and
    // the unattended one also has to give a reason.
    engine().selectSource(0);
    EXPECT_EQ(view().startStopScen.get(), (ButtonFace{"Запустить сценарий", {128, 128, 128}, false, true}));
    EXPECT_EQ(view().alertSourceTextColor.get(), colors::kRed);
    engine().startStopPressed();
    EXPECT_FALSE(engine().running());
    EXPECT_TRUE(journalTexts().empty());
    std::string reason;
    EXPECT_FALSE(scenarios.startUnattended(reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(engine().running());

    engine().selectSource(3);
    EXPECT_EQ(entry(97), 3);
    EXPECT_EQ(view().alertSourceTextColor.get(), colors::kLime);
    EXPECT_EQ(view().startStopScen.get(), (ButtonFace{"Запустить сценарий", {0, 85, 85}, true, true}));
    EXPECT_TRUE(scenarios.startUnattended(reason));
    EXPECT_TRUE(engine().running());
    // A single start line: the refused attempts before it left nothing in the journal.
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Запуск выполнения сценария группы"}));
}

TEST_F(ScenarioRun, SwitchingScenariosOffDuringAPauseEndsTheRunAsTheStopButtonDoes)
{
    contact3Scenario();
    // Three ticks stop the pass at (1, 3), so the switch-off meets both a pause and an unfinished
    // pass, and has to clear both.
    ticks(3);
    engine().pausePressed();
    engine().selectSource(0);
    EXPECT_FALSE(engine().running());
    EXPECT_FALSE(engine().paused());
    EXPECT_FALSE(engine().dkPassInProgress());
    EXPECT_FALSE(view().pauseScen.get().visible);
    EXPECT_TRUE(view().priorityEnabled.get());
    EXPECT_FALSE(scheduler.timer(StationTimer::ScenarioStep).enabled());
    EXPECT_EQ(group(Source::DK, 3).inputLamp.get(), colors::kGrey);
    EXPECT_EQ(entry(97), 0);
    EXPECT_EQ(entry(92), 1);
    EXPECT_EQ(entry(101), 0);
    EXPECT_EQ(view().tabImage.get(), 4);
    EXPECT_EQ(view().startStopScen.get(), (ButtonFace{"Запустить сценарий", {128, 128, 128}, false, true}));
    const auto lines = journalTexts();
    ASSERT_GE(lines.size(), 2u);
    // The journal shows the pause and then a regular stop, so switching off takes the same road as
    // the button.
    EXPECT_EQ(lines[lines.size() - 2], "Приостановка выполнения сценария");
    EXPECT_EQ(lines.back(), "Остановка выполнения сценария");
    // A console chosen again: a new run starts a fresh pass.
    engine().selectSource(2);
    engine().startStopPressed();
    ticks(1);
    EXPECT_TRUE(engine().dkPassInProgress());
    // The cursor starts again at (1, 1) and does not carry on from the abandoned pass.
    EXPECT_EQ(engine().cursor(), (StepCursor{1, 1}));
}

TEST_F(ScenarioRun, WithoutAConsoleChoiceTheRunWorksAndTheLineNamesNoConsole)
{
    arm(Source::DK, 3, 1);
    inputs.status[kStatusDk] = 0x04;
    // -1 means that nothing has been chosen yet. Unlike source 0 it does not prevent a start.
    ASSERT_EQ(view().alertSourceIndex.get(), -1);
    ASSERT_TRUE(view().startStopScen.get().enabled);
    engine().startStopPressed();
    // Nine ticks reach (3, 1), the armed step. The console's place between the colon and the slash
    // stays empty in the source line.
    ticks(9);
    EXPECT_EQ(journalTexts(), (std::vector<std::string>{"Запуск выполнения сценария группы", "Источник:/контакт 3",
                                                        "Активация шага 3_1 алгоритма оповещения"}));
}

TEST_F(ScenarioRun, ControllerByte322BitZeroIsGroupNine)
{
    // Group 1 is enabled as well, so if bit 0 of the high byte were taken for contact 1, its lamp
    // and its journal lines would give that away.
    group(Source::KC, 1).enabled.set(true);
    group(Source::KC, 9).enabled.set(true);
    inputs.status[kStatusKcHigh] = 0x01;
    startRun();
    ticks(1);
    EXPECT_EQ(group(Source::KC, 9).inputLamp.get(), colors::kLime);
    EXPECT_EQ(group(Source::KC, 1).inputLamp.get(), colors::kGrey);
    ticks(64); // the whole pass
    const auto lines = journalTexts();
    // One line for each of the four positions of group 9. The count compares whole lines, so
    // "контакт 1" is not found inside a longer number.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Источник:KC5120-05/контакт 9"), 4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Источник:KC5120-05/контакт 1"), 0);
}

TEST_F(ScenarioRun, AStepWithoutAMessageAddressesItsGroupsAndMovesOn)
{
    // Message -1 means none, so the repeat index of 4 has nothing to repeat; only the group mask
    // 0xA0 takes effect.
    arm(Source::MB, 2, 1, -1, 4, 0xA0);
    inputs.modbus = 0x02;
    startRun();
    ticks(5); // (2, 1)
    EXPECT_EQ(entry(98), 0xA0);
    EXPECT_EQ(entry(101), 1);
    EXPECT_FALSE(player.busy());
    // Without a message there is no delay or play to wait for, so the cursor leaves on the very
    // next tick.
    ticks(1);
    EXPECT_EQ(engine().cursor(), (StepCursor{2, 2}));
    EXPECT_TRUE(player.plays.empty());
    EXPECT_EQ(journalTexts()[1], "Источник: ModBus/контакт 2 от ModBus");
    EXPECT_EQ(journalTexts()[2], "Активация шага 2_1 алгоритма оповещения от ModBus");
}

// A step that cannot finish normally must never hold the cursor of a later or resumed run.
TEST_F(ScenarioRun, NoInterruptedOrFailedMessageLeavesALaterRunStuck)
{
    enum class Way { MissingFile, StopDuringDelay, PauseDuringPauseTimer };
    for (Way way : {Way::MissingFile, Way::StopDuringDelay, Way::PauseDuringPauseTimer}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Each case builds its own station parts instead of using the fixture's, so a run left
        // stuck by one case cannot affect the next.
        StationTimers timers;
        FakeScenarioInputs in;
        FakeScenarioPlayer pl{timers.scheduler};
        JournalRig jl;
        CommandImage img;
        Scenarios sc{timers.scheduler, in, pl, jl.events, img};
        auto& eng = sc.engine();
        // The player asks this to learn whether a run is going on, so it is set before the run
        // starts.
        pl.runActive = [&] { return eng.running() && !eng.paused(); };
        auto& t = sc.tables().table(Source::DK);
        t.group(3).enabled.set(true);
        t.group(3).step(2).armed.set(true);
        t.group(3).step(2).message.set(3);
        t.group(3).step(2).repeatIndex.set(1);
        t.group(5).enabled.set(true);
        t.group(5).step(1).armed.set(true);
        t.group(5).step(1).message.set(0);
        // 0x14 has bits 2 and 4 set. Group 3 carries the step that gets disturbed; group 5 comes
        // later in the same pass and shows that the cursor got past it.
        in.status[kStatusDk] = 0x14; // contacts 3 and 5
        if (way == Way::MissingFile)
            pl.playlist[3].exists = false;
        eng.selectSource(1);
        eng.startStopPressed();
        auto& s = timers.scheduler;
        switch (way) {
        case Way::MissingFile:
            // Step 3_2 runs at 500 ms and its delay ends at 2500, which is when the file is looked
            // for.
            s.advance(2600); // the delay ran out: the file is missing
            EXPECT_EQ(pl.boxes.size(), 1u);
            break;
        case Way::StopDuringDelay:
            // Between 500 and 2500 ms, so the delay is still running when the stop comes.
            s.advance(1000);
            ASSERT_TRUE(pl.delayPending());
            eng.startStopPressed();
            EXPECT_FALSE(pl.busy());
            EXPECT_FALSE(pl.delayPending());
            eng.startStopPressed(); // a new run
            break;
        case Way::PauseDuringPauseTimer:
            s.advance(6000); // first play ended at 5.5 s, the pause runs until 6.5 s
            ASSERT_TRUE(pl.pausePending());
            eng.pausePressed();
            EXPECT_FALSE(pl.busy());
            EXPECT_FALSE(pl.pausePending());
            // Far longer than what was left of the pause timer: it must not fire while the run is
            // paused.
            s.advance(5000);
            eng.pausePressed();
            break;
        }
        // The run goes on to group 5 and plays its message there.
        s.advance(15000);
        // Entry 0 is used only by group 5, so a play of it proves the cursor left step 3_2. The
        // longest road is the new run: step 3_2 is done at 9.5 s, (5, 1) follows seven ticks later
        // at 9.85 s, and its play starts at 11.85 s, within the 15 s given.
        EXPECT_TRUE(std::any_of(pl.plays.begin(), pl.plays.end(), [](const auto& p) { return p.entry == 0; }));
        EXPECT_TRUE(eng.running());
    }
}

} // namespace
} // namespace darvent
