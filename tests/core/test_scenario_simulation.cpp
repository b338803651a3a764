// The hidden simulation panels: key toggles with their latches, simulated contacts built by
// "Применить" and cleared by "Сброс", their substitution at the scenario tick, and the
// "Step Auto" status line.
#include <gtest/gtest.h>

#include "scenario_fixture.h"

namespace darvent {
namespace {

using ScenarioSimulation = ScenarioFixture;

TEST_F(ScenarioSimulation, HeldCtrlF1TogglesOnceAndAgainAfterRelease)
{
    FakeKeys keys;
    keys.down = {Key::Control, Key::F1};
    for (int i = 0; i < 100; ++i) // one second of receive polls
        scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().simulationPanelsVisible.get());
    EXPECT_FALSE(simulation().monitorPanelsVisible.get());
    keys.down = {Key::F1}; // Ctrl released, F1 still held: the latch stays closed
    scenarios.receivePoll(keys);
    keys.down = {Key::Control, Key::F1};
    scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().simulationPanelsVisible.get());
    keys.down = {};
    scenarios.receivePoll(keys);
    keys.down = {Key::Control, Key::F1};
    scenarios.receivePoll(keys);
    EXPECT_FALSE(simulation().simulationPanelsVisible.get());

    keys.down = {Key::Control, Key::F2};
    scenarios.receivePoll(keys);
    scenarios.receivePoll(keys);
    EXPECT_TRUE(simulation().monitorPanelsVisible.get());
    EXPECT_FALSE(simulation().simulationPanelsVisible.get());
}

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
    sim.reset(SimulatedPart::KcLow); // groups 9 ... 16 stay
    EXPECT_EQ(sim.simulatedKc(), 0x0800);
    EXPECT_FALSE(sim.boxes[static_cast<std::size_t>(SimulatedPart::KcLow)][0].get());
    EXPECT_TRUE(sim.boxes[static_cast<std::size_t>(SimulatedPart::KcHigh)][3].get());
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
    engine().startStopPressed();

    FakeKeys keys;
    keys.down = {Key::Control, Key::F1};
    scenarios.receivePoll(keys);
    inputs.status[kStatusDk] = 0x10;
    inputs.modbus = 0x40;
    startRun();
    ticks(1);
    EXPECT_EQ(inputs.status[kStatusKcHigh], 0x08);
    EXPECT_EQ(inputs.status[kStatusKcLow], 0x00);
    EXPECT_EQ(inputs.status[kStatusDk], 0x00); // the real paging-console contact is hidden too
    EXPECT_EQ(inputs.modbus, 0x40);            // the ModBus byte is not substituted here
    EXPECT_EQ(engine().activeSource(), static_cast<int>(Source::KC));
    EXPECT_EQ(group(Source::KC, 12).inputLamp.get(), colors::kLime);
    EXPECT_EQ(group(Source::KC, 9).inputLamp.get(), colors::kGrey);
    ticks(44);
    EXPECT_EQ(journalTexts().back(), "Активация шага 12_1 алгоритма оповещения групп от KC5120-05");
}

TEST_F(ScenarioSimulation, StatusLineShowsTheCursorAndBusy)
{
    FakeKeys keys;
    scenarios.receivePoll(keys);
    EXPECT_EQ(simulation().statusText.get(), "Step Auto = 1.1: Busy_mp3 = 0");
    arm(Source::DK, 3, 2, 3, 0, 0x01);
    inputs.status[kStatusDk] = 0x04;
    startRun();
    ticks(10);
    scenarios.receivePoll(keys);
    EXPECT_EQ(simulation().statusText.get(), "Step Auto = 3.2: Busy_mp3 = 1");
}

} // namespace
} // namespace darvent
