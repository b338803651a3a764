// The block status window: display code, lamps, title, the open guard, the legend and
// the transparency.
#include <gtest/gtest.h>

#include "core/state/block_status.h"
#include "core/timing/timer_table.h"
#include "state_fakes.h"

namespace darvent {
namespace {

// Feeds block records through a fake status source into BlockStatus and reads the result from its
// view. Opening a block sets the title at once, but lamps and display code change only when the
// refresh timer fires, so tests advance the scheduler by 100 ms after open. Closing stops that
// timer and allows another block to be opened. The window is held by pointer so that it can be
// built after the station timers exist.
struct WindowRig {
    ManualScheduler scheduler;
    FakeStatusSource status;
    std::unique_ptr<BlockStatus> window;
    WindowRig()
    {
        scheduler.createStationTimers();
        window = std::make_unique<BlockStatus>(scheduler, status);
    }
    const BlockStatusView& view() const { return window->view(); }
};

TEST(BlockStatus, DisplayCodeAndSpeakerColours)
{
    struct Case {
        std::uint8_t display;
        std::uint8_t zones;
        const char* text;
        Rgb lit;
        Rgb all;
    };
    const Rgb grey = colors::kGrey, red = colors::kRed, lime = colors::kLime;
    // The high four bits choose the text: 0 gives "0", 2 gives "C" with the low four bits (0x27 is
    // C7), and the others give "F" with 6 minus their value, so 0x50 is F1 and 0xC3 is F-6. Lit
    // speakers are lime when the high bits are 1 and red otherwise. The lamp for all speakers is
    // red only at zones 0xFF, even where the speakers are lime, and 0x7F leaves it grey.
    const Case cases[] = {
        {0x27, 0x01, "C7", red, grey},  {0x50, 0xFF, "F1", red, red},   {0x30, 0x81, "F3", red, grey},
        {0x00, 0xFF, "0", red, red},    {0x0F, 0x00, "0", red, grey},   {0x10, 0xFF, "F5", lime, red},
        {0x1A, 0x42, "F5", lime, grey}, {0x40, 0x7F, "F2", red, grey},  {0x60, 0x10, "F0", red, grey},
        {0x70, 0x01, "F-1", red, grey}, {0xC3, 0x01, "F-6", red, grey}, {0xF0, 0xFF, "F-9", red, red},
    };
    for (const Case& c : cases) {
        WindowRig rig;
        rig.status.setRecord(33, BlockRecord{33, 0x02, c.display, c.zones, 0});
        ASSERT_TRUE(rig.window->open(33));
        rig.scheduler.advance(100);
        EXPECT_EQ(rig.view().displayCode(), c.text) << std::hex << int(c.display);
        // Bit k - 1 of zones belongs to speaker k: 0x42 lights speakers 2 and 7.
        for (int k = 1; k <= kZoneCount; ++k)
            EXPECT_EQ(rig.view().speakers[k - 1](), ((c.zones >> (k - 1)) & 1) ? c.lit : grey)
                << std::hex << int(c.display) << " SP" << k;
        EXPECT_EQ(rig.view().allSpeakersLamp(), c.all) << std::hex << int(c.display);
    }
}

TEST(BlockStatus, RsBatteryAndLineCheckerLamps)
{
    struct Case {
        BlockRecord record;
        Rgb rs485;
        Rgb battery;
    };
    // The fields are block number, a byte with group and battery, display, zones and line checker.
    // RS485 is lime only where the record's number equals the opened block 7; 0 and 8 both give
    // red. In the second byte 0x10 turns the battery lamp red.
    const Case cases[] = {
        {{7, 0x03, 0x00, 0x00, 0x00}, colors::kLime, colors::kLime},
        {{0, 0x13, 0x00, 0x00, 0x05}, colors::kRed, colors::kRed},
        {{8, 0x00, 0x00, 0x00, 0xFF}, colors::kRed, colors::kLime},
    };
    for (const Case& c : cases) {
        WindowRig rig;
        rig.status.setRecord(7, c.record);
        rig.window->open(7);
        rig.scheduler.advance(100);
        EXPECT_EQ(rig.view().rs485Lamp(), c.rs485);
        EXPECT_EQ(rig.view().batteryLamp(), c.battery);
        for (int i = 1; i <= kZoneCount; ++i)
            EXPECT_EQ(rig.view().lines[i - 1](), ((c.record.lineChecker >> (i - 1)) & 1) ? colors::kRed : colors::kLime)
                << i;
    }
}

TEST(BlockStatus, SilentLinkLook)
{
    WindowRig rig;
    // No record was set for block 12, so this is what the first refresh shows for a block without
    // data.
    rig.window->open(12);
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.view().displayCode(), "0");
    EXPECT_EQ(rig.view().batteryLamp(), colors::kLime);
    EXPECT_EQ(rig.view().rs485Lamp(), colors::kRed);
    for (int i = 0; i < kZoneCount; ++i) {
        EXPECT_EQ(rig.view().lines[i](), colors::kLime);
        EXPECT_EQ(rig.view().speakers[i](), colors::kGrey);
    }
    EXPECT_EQ(rig.view().allSpeakersLamp(), colors::kGrey);
}

TEST(BlockStatus, OpenGuardTitleAndRefreshTimer)
{
    WindowRig rig;
    const Timer& refresh = rig.scheduler.timer(StationTimer::BlockStatusRefresh);
    // Before any refresh the view has a look of its own, "F0" and a grey RS485 lamp, unlike the
    // "0" and red of a silent link.
    EXPECT_EQ(rig.view().displayCode(), "F0");
    EXPECT_EQ(rig.view().rs485Lamp(), colors::kGrey);
    rig.status.setRecord(3, BlockRecord{3, 0x01, 0x22, 0x00, 0x00});
    rig.status.setRecord(5, BlockRecord{5, 0x13, 0x00, 0x00, 0x00});
    rig.status.setRecord(7, BlockRecord{7, 0x0A, 0x50, 0xFF, 0x00});

    // Valid blocks are 1 to 64; a refused open must not start the refresh timer.
    EXPECT_FALSE(rig.window->open(0));
    EXPECT_FALSE(rig.window->open(65));
    EXPECT_FALSE(refresh.enabled());

    ASSERT_TRUE(rig.window->open(5));
    EXPECT_TRUE(refresh.enabled());
    // The group is taken from the low four bits of the second byte: 0x13 is group 3 with the
    // battery bit set, and 0x0A is group 10.
    EXPECT_EQ(rig.view().title(), "Блок ZB5, группа - 3");
    // A second double click while open does nothing.
    EXPECT_FALSE(rig.window->open(3));
    EXPECT_EQ(rig.window->block(), 5);
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.view().batteryLamp(), colors::kRed);
    // The title is built once: a group change later does not reach it.
    rig.status.setRecord(5, BlockRecord{5, 0x04, 0x00, 0x00, 0x00});
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.view().title(), "Блок ZB5, группа - 3");
    EXPECT_EQ(rig.view().batteryLamp(), colors::kLime);
    // Without this call the guard would refuse the next open, as it did for block 3 above.
    rig.window->closed();
    EXPECT_FALSE(refresh.enabled());

    // Opening block 7 after block 3: the title at once, the colours from the first refresh.
    ASSERT_TRUE(rig.window->open(3));
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.view().displayCode(), "C2");
    rig.window->closed();
    ASSERT_TRUE(rig.window->open(7));
    EXPECT_EQ(rig.view().title(), "Блок ZB7, группа - 10");
    // Still the code of block 3: open does not clear the view, so the old contents stay until the
    // first refresh.
    EXPECT_EQ(rig.view().displayCode(), "C2");
    // The interval starts anew with open, so 99 ms are not enough and the hundredth brings the new
    // values.
    rig.scheduler.advance(99);
    EXPECT_EQ(rig.view().displayCode(), "C2");
    rig.scheduler.advance(1);
    EXPECT_EQ(rig.view().displayCode(), "F1");
    EXPECT_EQ(rig.view().allSpeakersLamp(), colors::kRed);
    // It keeps following the block every 100 ms.
    rig.status.setRecord(7, BlockRecord{7, 0x0A, 0x27, 0x00, 0x00});
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.view().displayCode(), "C7");
}

TEST(BlockStatus, LegendTogglesWithItsPicture)
{
    WindowRig rig;
    EXPECT_FALSE(rig.view().legendVisible());
    // The picture shows what a press will do: the down arrow while the legend is hidden, the up
    // arrow while it is shown.
    EXPECT_EQ(rig.view().legendButtonPicture(), "image/str_down.bmp");
    rig.window->toggleLegend();
    EXPECT_TRUE(rig.view().legendVisible());
    EXPECT_EQ(rig.view().legendButtonPicture(), "image/str_up.bmp");
    rig.window->toggleLegend();
    EXPECT_FALSE(rig.view().legendVisible());
    EXPECT_EQ(rig.view().legendButtonPicture(), "image/str_down.bmp");
    EXPECT_STREQ(block_status_text::kLegend[2], "F3 -  На блоке инициирован приоритет F3;");
}

TEST(BlockStatus, TransparencyOpacityAndPercentage)
{
    struct Case {
        int position;
        int stored;
        int opacity;
        const char* label;
    };
    // Positions are limited to 0 to 100, and opacity is 255 minus the position. The percentage is
    // the share of 255, rounded down: 50 * 100 / 255 = 19.6 gives 19, and 100 gives 39, so the
    // label never reaches the slider's own number.
    const Case cases[] = {
        {0, 0, 255, "Прозрачность окна состояния блока ZB = 0 %"},
        {50, 50, 205, "Прозрачность окна состояния блока ZB = 19 %"},
        {55, 55, 200, "Прозрачность окна состояния блока ZB = 21 %"},
        {100, 100, 155, "Прозрачность окна состояния блока ZB = 39 %"},
        {140, 100, 155, "Прозрачность окна состояния блока ZB = 39 %"},
        {-5, 0, 255, "Прозрачность окна состояния блока ZB = 0 %"},
    };
    for (const Case& c : cases) {
        WindowRig rig;
        // Until a position is set the caption carries no percentage.
        EXPECT_EQ(rig.view().transparencyCaption(), "Прозрачность окна состояния блока ZB");
        rig.window->setTransparency(c.position);
        EXPECT_EQ(rig.view().blockStatusTransparency(), c.stored) << c.position;
        EXPECT_EQ(rig.view().opacity(), c.opacity) << c.position;
        EXPECT_EQ(rig.view().transparencyCaption(), c.label) << c.position;
    }
}

} // namespace
} // namespace darvent
