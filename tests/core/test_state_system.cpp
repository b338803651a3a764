// The system state as the station wires it: operator actions reach the console, the
// panels and the block status window, and the drawing half shows their effect.
#include <gtest/gtest.h>

#include "core/protocol/command_image.h"
#include "core/state/image_list.h"
#include "core/state/system_state.h"
#include "core/timing/timer_table.h"
#include "state_fakes.h"

namespace darvent {
namespace {

TEST(SystemState, ControlsReachEveryPartAndTheDrawingHalfShowsThem)
{
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    CommandImage image;
    FakeStatusSource status;
    FixedAlertSource source{2};
    FakeSimulation simulation;
    HeldModbusInput modbus;
    FakeDkPass dkPass;
    Property<Caption> fault{Caption{kFaultCaption, colors::kRed, false}};
    Property<int> tabImage{image_list::kNone};
    Property<bool> addressEnabled{true};
    int releaseStarts = 0;
    SystemState state(scheduler, image, status, StateInputs{source, simulation, modbus, dkPass},
                      StateOutputs{FaultSummaryView{fault, tabImage}, addressEnabled, [&] { ++releaseStarts; }});
    StateViews views = state.views();
    StateControls& controls = views.controls;

    status.setRecord(4, BlockRecord{4, 0x02, 0x10, 0x03, 0x00});
    controls.setMonitored(blockDevice(4), true);
    controls.setMonitored(0, true);  // no such device
    controls.setMonitored(74, true); // no such device
    status.fresh = true;
    state.drawingHalf();
    EXPECT_EQ(views.panels.block(4).color(), panel_colors::kGreen);
    EXPECT_TRUE(views.panels.block(4).present());

    controls.pressZone(4, 2);
    controls.pressBroadcast();
    EXPECT_EQ(image.value(4), 0x02);
    EXPECT_EQ(views.console.zones[3][1].lamp(), console_colors::kLampOn);
    EXPECT_FALSE(addressEnabled());
    // The release starts the shared release timer, which is not the console's to run.
    EXPECT_EQ(releaseStarts, 0);
    controls.consoleButtonReleased();
    EXPECT_EQ(releaseStarts, 1);

    controls.pointerMoved(3, 4);
    controls.panelMouseDown(blockDevice(4), MouseButton::Right);
    controls.editorTextChanged("Склад");
    controls.editorKeyDown(kEnterKey);
    EXPECT_EQ(views.panels.block(4).name(), "Склад");
    EXPECT_FALSE(views.nameEditor.visible());

    ASSERT_TRUE(controls.openBlockStatus(4));
    EXPECT_FALSE(controls.openBlockStatus(5));
    EXPECT_EQ(views.blockStatus.title(), "Блок ZB4, группа - 2");
    scheduler.advance(100);
    EXPECT_EQ(views.blockStatus.displayCode(), "F5");
    EXPECT_EQ(views.blockStatus.speakers[1](), colors::kLime);
    controls.blockStatusClosed();
    EXPECT_FALSE(scheduler.timer(StationTimer::BlockStatusRefresh).enabled());
    controls.setTransparency(50);
    EXPECT_EQ(views.blockStatus.opacity(), 205);
}

} // namespace
} // namespace darvent
