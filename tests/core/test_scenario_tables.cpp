// The scenario tables: the controls and tabs of the one description, the priority order and its
// captions, the console selection with command-image entry 97, and the journal texts.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/scenario/demo_scenario.h"
#include "core/scenario/scenario_controls.h"
#include "scenario_fixture.h"

namespace darvent {
namespace {

// Walks the flat list of controls once, checking each entry's number ranges and tallying by kind
// and by source. The two tallies cross-check each other: both add up to 1640 controls.
TEST(ScenarioControls, EveryControlExistsOnceWithTheCountsOfTheTables)
{
    const auto controls = scenarioControls();
    std::set<ScenarioControl> seen;
    std::map<ControlStem, int> perStem;
    std::map<Source, int> perSource;
    for (const auto& c : controls) {
        // insert() reports false for a control already in the set, so a duplicate fails here with
        // its numbers, even if a missing control would hide it in the totals.
        EXPECT_TRUE(seen.insert(c).second) << static_cast<int>(c.stem) << " " << c.group << "_" << c.step << "_"
                                          << c.alertGroup;
        ++perStem[c.stem];
        ++perSource[c.source];
        EXPECT_GE(c.group, 1);
        EXPECT_LE(c.group, groupCount(c.source));
        // Kinds listed here belong to one step and must carry a step number from 1. Group-wide
        // kinds carry 0 instead, so a new per-step kind has to be added to this condition.
        const bool stepControl = c.stem == ControlStem::Step || c.stem == ControlStem::StepLabel ||
                                 c.stem == ControlStem::NMessage || c.stem == ControlStem::CountPovt ||
                                 c.stem == ControlStem::OutGroup;
        if (stepControl) {
            EXPECT_GE(c.step, 1);
            EXPECT_LE(c.step, kStepsPerGroup);
        } else {
            EXPECT_EQ(c.step, 0);
        }
        // Only the alert group boxes have a third number; 0 marks it as unused in the other kinds,
        // just as step 0 does above.
        if (c.stem == ControlStem::OutGroup) {
            EXPECT_GE(c.alertGroup, 1);
            EXPECT_LE(c.alertGroup, kAlertGroupsPerStep);
        } else {
            EXPECT_EQ(c.alertGroup, 0);
        }
        // The relay number edits exist on the ModBus tab only.
        if (c.stem == ControlStem::SetNRele) {
            EXPECT_EQ(c.source, Source::MB);
        }
    }
    // There are 8 + 16 + 8 = 32 groups with 4 steps each, giving 128 controls of each step kind,
    // and 8 boxes per step give 1024.
    EXPECT_EQ(perStem[ControlStem::OutGroup], 1024);
    EXPECT_EQ(perStem[ControlStem::NMessage], 128);
    EXPECT_EQ(perStem[ControlStem::CountPovt], 128);
    EXPECT_EQ(perStem[ControlStem::Step], 128);
    EXPECT_EQ(perStem[ControlStem::StepLabel], 128);
    EXPECT_EQ(perStem[ControlStem::InGroup], 32);
    EXPECT_EQ(perStem[ControlStem::InputLamp], 32);
    EXPECT_EQ(perStem[ControlStem::GroupLabel], 32);
    EXPECT_EQ(perStem[ControlStem::SetNRele], 8);
    // Per group: 3 group controls (4 on ModBus) and per step 4 step controls and 8 boxes.
    EXPECT_EQ(perSource[Source::DK], 8 * (3 + 4 * 12));
    // 16 * (3 + 48) = 816, twice the 408 of the paging console. ModBus has one more control per
    // group, so 8 * 52 = 416.
    EXPECT_EQ(perSource[Source::KC], 16 * (3 + 4 * 12));
    EXPECT_EQ(perSource[Source::MB], 8 * (4 + 4 * 12));
}

TEST(ScenarioControls, TabsGroupPanelsAndServicePanels)
{
    const auto& tabs = scenarioTabs();
    struct Case {
        const char* title;
        Source source;
        int firstGroup;
        SimulatedPart simulated;
        int firstCaption;
    };
    // The sixteen KC groups are split over two tabs of eight. Both have the same source and differ
    // in first group, simulated half and first caption, so the source alone does not identify a
    // tab.
    const Case cases[] = {
        {"Сценарии от DK", Source::DK, 1, SimulatedPart::Dk, 1},
        {"Сценарии от KC (гр. 1-8)", Source::KC, 1, SimulatedPart::KcLow, 1},
        {"Сценарии от KC (гр. 9-16)", Source::KC, 9, SimulatedPart::KcHigh, 9},
        {"Сценарии от ModBus", Source::MB, 1, SimulatedPart::Mb, 1},
    };
    // The rows are matched to the tabs by position, so a tab added or moved in scenarioTabs()
    // needs the same change in the table above.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        EXPECT_STREQ(tabs[i].title, c.title);
        EXPECT_EQ(tabs[i].source, c.source);
        EXPECT_EQ(tabs[i].firstGroup, c.firstGroup);
        EXPECT_EQ(tabs[i].simulated, c.simulated);
        EXPECT_EQ(tabs[i].firstSimulationCaption, c.firstCaption);
    }
    // Down the left column first.
    EXPECT_EQ(scenario_layout::panelLeft(3), 5);
    EXPECT_EQ(scenario_layout::panelTop(3), 503);
    // Panel 3 closes the left column and panel 4 opens the right one: the left edge moves from 5
    // to 639 and the top returns from 503 to 87.
    EXPECT_EQ(scenario_layout::panelLeft(4), 639);
    EXPECT_EQ(scenario_layout::panelTop(4), 87);
}

using ScenarioTablesTest = ScenarioFixture;

// -1 stands for nothing chosen, both for a step's message and for the console, whereas the repeat
// selector starts on its first item. The priority caption has no number until an order is applied.
TEST_F(ScenarioTablesTest, InitialValuesOfTheTables)
{
    EXPECT_EQ(group(Source::KC, 12).labelText, "12 контакт");
    EXPECT_EQ(group(Source::MB, 3).labelText, "Активация");
    EXPECT_EQ(group(Source::MB, 6).relayNumber.get(), "6");
    EXPECT_EQ(step(Source::DK, 1, 1).message.get(), -1);
    EXPECT_EQ(step(Source::DK, 1, 1).repeatIndex.get(), 0);
    EXPECT_EQ(view().alertSourceIndex.get(), -1);
    EXPECT_EQ(view().alertSourceTextColor.get(), colors::kRed);
    EXPECT_EQ(view().priorityCaptionOf(Source::KC).get(), "Приоритет = ");
}

TEST_F(ScenarioTablesTest, AlertGroupBoxesMakeTheMask)
{
    auto& s = step(Source::KC, 5, 3);
    EXPECT_EQ(s.alertMask(), 0);
    // Boxes are numbered from 1 in the control names and from 0 in the array, so box 2 is index 1
    // and sets bit 1, 0x02. Index 7 adds 0x80, giving 0x82.
    s.alertGroups[1].set(true); // Out_group5_3_2_KC
    EXPECT_EQ(s.alertMask(), 0x02);
    s.alertGroups[7].set(true);
    EXPECT_EQ(s.alertMask(), 0x82);
}

// The numbers in a row are each source's place in the order, not the order itself: "KC->MB->DK"
// puts DK third, KC first and MB second, hence 3, 1, 2.
TEST_F(ScenarioTablesTest, AllSixPriorityOrdersWithTheirCaptionsAndArbitration)
{
    struct Case {
        int index;
        const char* text;
        int dk, kc, mb;
        Source first;
    };
    const Case cases[] = {
        {0, "DK->KC->MB", 1, 2, 3, Source::DK}, {1, "DK->MB->KC", 1, 3, 2, Source::DK},
        {2, "KC->DK->MB", 2, 1, 3, Source::KC}, {3, "KC->MB->DK", 3, 1, 2, Source::KC},
        {4, "MB->DK->KC", 2, 3, 1, Source::MB}, {5, "MB->KC->DK", 3, 2, 1, Source::MB},
    };
    // Contact 1 is closed on all three sources at once, so only the priority order can decide
    // which one the first tick takes.
    inputs.status[kStatusDk] = 0x01;
    inputs.status[kStatusKcLow] = 0x01;
    inputs.modbus = 0x01;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine().selectPriority(c.index);
        EXPECT_STREQ(kPriorityChoices[static_cast<std::size_t>(c.index)].text, c.text);
        EXPECT_EQ(view().priorityCaptionOf(Source::DK).get(), "Приоритет = " + std::to_string(c.dk));
        EXPECT_EQ(view().priorityCaptionOf(Source::KC).get(), "Приоритет = " + std::to_string(c.kc));
        EXPECT_EQ(view().priorityCaptionOf(Source::MB).get(), "Приоритет = " + std::to_string(c.mb));
        startRun();
        ticks(1);
        EXPECT_EQ(engine().activeSource(), static_cast<int>(c.first));
        EXPECT_FALSE(view().priorityEnabled.get());
        // The next index modulo 6 is always valid and different from the current one, so an
        // unchanged selection can only mean that the run blocked it.
        engine().selectPriority((c.index + 1) % 6); // refused during a run
        EXPECT_EQ(view().priorityIndex.get(), c.index);
        // The run has to end here, or the next row's selectPriority() would be refused as well.
        engine().startStopPressed();
    }
}

TEST_F(ScenarioTablesTest, PriorityAppliedFromTheCurrentItem)
{
    // Only the selected item is set, without going through selectPriority(). applyPriority() must
    // then derive both the captions and the engine's order from it: item 4 is MB, DK, KC.
    view().priorityIndex.set(4); // as a settings load leaves it
    engine().applyPriority();
    EXPECT_EQ(view().priorityCaptionOf(Source::DK).get(), "Приоритет = 2");
    EXPECT_EQ(view().priorityCaptionOf(Source::KC).get(), "Приоритет = 3");
    EXPECT_EQ(view().priorityCaptionOf(Source::MB).get(), "Приоритет = 1");
    EXPECT_EQ(engine().priorityOrder(), (PriorityOrder{Source::MB, Source::DK, Source::KC}));
}

TEST_F(ScenarioTablesTest, ConsoleSelectionWritesEntry97)
{
    // 0, the switched-off item, comes between real consoles so that the start button is seen to
    // lock and then to unlock again at 5. The list ends on 5 because the checks below rely on it.
    for (int index : {3, 9, 1, 0, 5}) {
        engine().selectSource(index);
        EXPECT_EQ(entry(97), index);
        EXPECT_EQ(view().alertSourceIndex.get(), index);
        EXPECT_EQ(view().startStopScen.get().enabled, index != 0);
        EXPECT_EQ(engine().consoleText(),
                  index == 0 ? std::string() : kAlertSourceItems[static_cast<std::size_t>(index)]);
    }
    EXPECT_EQ(engine().consoleText(), "DK-5230 адр. 5");
    // Items run from 0 to 9. An index just outside either end is ignored, and entry 97 keeps the
    // last accepted value, 5.
    engine().selectSource(10);
    engine().selectSource(-1);
    EXPECT_EQ(entry(97), 5);
}

// Both sources get a lit lamp on the same group number, so a reset that went by group and ignored
// the source would be caught by the KC lamp.
TEST_F(ScenarioTablesTest, SwitchingOffTurnsThePagingConsoleLampsGrey)
{
    group(Source::DK, 4).inputLamp.set(colors::kLime);
    group(Source::KC, 4).inputLamp.set(colors::kLime);
    engine().selectSource(0);
    EXPECT_EQ(group(Source::DK, 4).inputLamp.get(), colors::kGrey);
    EXPECT_EQ(group(Source::KC, 4).inputLamp.get(), colors::kLime);
}

TEST_F(ScenarioTablesTest, ModbusGroupBoxLocksItsRelayNumber)
{
    group(Source::MB, 4).enabled.set(true);
    // The handler works from the state the box already has, so the box is set first and the click
    // reported afterwards, both when ticking and when clearing it.
    tables().modbusGroupClicked(4);
    EXPECT_FALSE(group(Source::MB, 4).relayEnabled.get());
    EXPECT_TRUE(group(Source::MB, 3).relayEnabled.get());
    EXPECT_TRUE(tables().anyModbusGroupEnabled());
    group(Source::MB, 4).enabled.set(false);
    tables().modbusGroupClicked(4);
    EXPECT_TRUE(group(Source::MB, 4).relayEnabled.get());
    EXPECT_FALSE(tables().anyModbusGroupEnabled());
}

// Valid message indexes run from 0 to count - 1. Going from 4 entries to 3 makes index 3 invalid
// and resets it to -1, while index 2 is still in range and stays; with no entries it goes too.
TEST_F(ScenarioTablesTest, SelectorsFollowThePlaylistLength)
{
    tables().setMessageCount(4);
    step(Source::DK, 1, 1).message.set(3);
    // The last step of the last KC group is used next to the first step of DK, so a sweep that
    // stops short of either end of the tables shows up.
    step(Source::KC, 16, 4).message.set(2);
    tables().setMessageCount(3); // the last entry removed
    EXPECT_EQ(step(Source::DK, 1, 1).message.get(), -1);
    EXPECT_EQ(step(Source::KC, 16, 4).message.get(), 2);
    tables().setMessageCount(0);
    EXPECT_EQ(step(Source::KC, 16, 4).message.get(), -1);
}

// The run's events reach the journal's vocabulary with the right source and console.
TEST(ScenarioJournalTexts, EverySourceForTheFirstAndLaterGroups)
{
    struct Case {
        Source source;
        int g, s;
        const char* contact;
        const char* step;
    };
    // The wording is deliberately irregular and must be kept as it stands. DK and ModBus drop the
    // word "групп" from the step text in the later groups, KC keeps it, and the ModBus contact
    // text gains a suffix for group 8.
    const Case cases[] = {
        {Source::DK, 1, 1, "Источник:DK-5230 адр. 2/контакт 1", "Активация шага 1_1 алгоритма оповещения групп"},
        {Source::DK, 5, 4, "Источник:DK-5230 адр. 2/контакт 5", "Активация шага 5_4 алгоритма оповещения"},
        {Source::KC, 1, 2, "Источник:KC5120-05/контакт 1",
         "Активация шага 1_2 алгоритма оповещения групп от KC5120-05"},
        {Source::KC, 12, 3, "Источник:KC5120-05/контакт 12",
         "Активация шага 12_3 алгоритма оповещения групп от KC5120-05"},
        {Source::MB, 1, 1, "Источник: ModBus/контакт 1", "Активация шага 1_1 алгоритма оповещения групп от ModBus"},
        {Source::MB, 8, 2, "Источник: ModBus/контакт 8 от ModBus", "Активация шага 8_2 алгоритма оповещения от ModBus"},
    };
    std::vector<std::string> lines;
    // The sink captures `lines` by reference, so the vector is declared before the rig and
    // outlives it.
    JournalRig rig{[&](const std::string& m) { lines.push_back(m); }};
    ScenarioEventJournal& journal = rig.events;
    for (const auto& c : cases) {
        lines.clear();
        // The console name is passed for every source, but only the DK text includes it.
        journal.sourceContact(c.source, c.g, "DK-5230 адр. 2");
        journal.stepActivated(c.source, c.g, c.s);
        EXPECT_EQ(lines, (std::vector<std::string>{c.contact, c.step}));
    }
    lines.clear();
    journal.runStarted();
    journal.runStopped();
    journal.runPaused();
    journal.runResumed();
    EXPECT_EQ(lines, (std::vector<std::string>{"Запуск выполнения сценария группы", "Остановка выполнения сценария",
                                               "Приостановка выполнения сценария", "Продолжение выполнения сценария"}));
}

} // namespace
} // namespace darvent

namespace darvent {
namespace {

TEST_F(ScenarioTablesTest, LoadedSelectionTakesEffectWithoutWritingEntry97)
{
    struct Case {
        int source, priority;
        Rgb text;
        bool startEnabled;
        const char* mbCaption;
    };
    // The rows build on each other. The second leaves priority item 1, DK->MB->KC, and the third
    // passes 9, which is out of range, so ModBus still reads place 2.
    const Case cases[] = {
        {4, 5, colors::kLime, true, "Приоритет = 1"},
        {0, 1, colors::kRed, false, "Приоритет = 2"},
        // No console chosen is the state of a start without a settings file: only "откл" locks
        // the start button. An out-of-range priority keeps the current item.
        {-1, 9, colors::kRed, true, "Приоритет = 2"},
    };
    for (const auto& c : cases) {
        engine().applyLoadedSelection(c.source, c.priority);
        EXPECT_EQ(view().alertSourceIndex.get(), c.source);
        EXPECT_EQ(view().alertSourceTextColor.get(), c.text);
        EXPECT_EQ(view().startStopScen.get().enabled, c.startEnabled);
        EXPECT_EQ(view().priorityCaptionOf(Source::MB).get(), c.mbCaption);
        // Unlike selectSource(), loading leaves the command image alone: entry 97 stays 0 even
        // after console 4 has been loaded.
        EXPECT_EQ(entry(97), 0);
    }
}

} // namespace
} // namespace darvent

namespace darvent {
namespace {

TEST_F(ScenarioTablesTest, DemoScenarioFillsOnlyEmptyTablesAndEveryContactIsHeard)
{
    // The message count is set before seeding, because a selector can only hold an index inside
    // the playlist.
    tables().setMessageCount(3);
    ASSERT_TRUE(seedDemoScenario(tables(), true));
    EXPECT_EQ(step(Source::KC, 12, 1).alertMask(), 0x08);
    EXPECT_FALSE(group(Source::MB, 2).relayEnabled.get()); // ticked boxes lock their relay numbers
    // A change made by hand marks the filled tables. The second call must return false and leave
    // the 2 in place, or a user's own scenario could be overwritten.
    step(Source::DK, 1, 1).repeatIndex.set(2);
    EXPECT_FALSE(seedDemoScenario(tables(), true));
    EXPECT_EQ(step(Source::DK, 1, 1).repeatIndex.get(), 2);

    // 0x04 is bit 2 of the high byte, so the group is 9 + 2 = 11. After the ticks below, entry 98
    // holds 0x04 and the player is busy with playlist entry 0.
    inputs.status[kStatusKcHigh] = 0x04; // controller group 11
    startRun();
    ticks(1 + 40);
    EXPECT_EQ(entry(98), 0x04);
    EXPECT_EQ(entry(101), 1);
    EXPECT_EQ(player.entry, 0);
    EXPECT_TRUE(player.busy());
}

} // namespace
} // namespace darvent
