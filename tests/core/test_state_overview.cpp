// The overview drawn in the second half of the exchange tick: device panels, contact
// lamps, the fault summary, and that nothing moves unless the status block brought news.
#include <gtest/gtest.h>

#include "core/state/image_list.h"
#include "core/state/overview.h"
#include "state_fakes.h"

namespace darvent {
namespace {

// The rig joins a real Overview to fakes, so a test sets status bytes, monitoring flags and the
// alert source, calls draw(), and reads the panels, lamps and fault summary. The overview member
// must stay last: its initialiser names the members above it, and C++ initialises members in
// declaration order.
struct OverviewRig {
    FakeStatusSource status;
    DevicePanels panels;
    // Item 1 is a live choice, so the paging console lamps follow their byte until a test switches
    // to 0 or -1.
    FixedAlertSource source{1};
    FakeSimulation simulation;
    HeldModbusInput modbus;
    // The caption starts hidden, so faultShown() turns true only after a draw has raised it.
    Property<Caption> blockFaultText{Caption{kFaultCaption, colors::kRed, false}};
    Property<int> overviewTabImage{image_list::kNone};
    Overview overview{status, panels, source, simulation, modbus, FaultSummaryView{blockFaultText, overviewTabImage}};

    // Panels start unmonitored, and an unmonitored panel is drawn grey whatever its bytes say.
    // Tests that need green or red panels must therefore set this flag first. Device numbers run
    // through blocks and consoles alike.
    void monitorAll()
    {
        for (int d = 1; d <= kDeviceCount; ++d)
            panels.device(d).monitored.set(true);
    }
    // Every block answering and in order, every console in order.
    StatusBlock healthy() const
    {
        FakeStatusSource s;
        // The first byte repeats the block's own number, because a record holding another number
        // counts as no answer. The second byte, 0x01, is group 1 with the battery bit 0x10 clear.
        for (int n = 1; n <= kBlockCount; ++n)
            s.setRecord(n, BlockRecord{static_cast<std::uint8_t>(n), 0x01, 0x00, 0x00, 0x00});
        // Console k sits at byte 325 + k, so console 1 is byte 326 and console 9 is byte 334. Byte
        // 325 itself holds the paging console contacts and stays zero here.
        for (int k = 1; k <= kConsoleCount; ++k)
            s.block[325 + static_cast<std::size_t>(k)] = 1;
        return s.block;
    }
    bool faultShown() const { return blockFaultText().visible; }
};

TEST(Overview, BlockPanelColourAndPresentMark)
{
    struct Case {
        const char* what;
        bool monitored;
        BlockRecord record;
        Rgb color;
        bool present;
    };
    const int n = 21;
    // Colour and present mark follow different rules. Present needs just the matching address,
    // while red comes from a wrong address, bit 0x10 of the second byte (0x13 is group 3 plus that
    // bit) or a non-zero last byte. So a battery or line fault is red yet present, and switching
    // monitoring off overrides both results.
    const Case cases[] = {
        {"in order", true, {21, 0x03, 0x00, 0x00, 0x00}, panel_colors::kGreen, true},
        {"battery", true, {21, 0x13, 0x00, 0x00, 0x00}, panel_colors::kRed, true},
        {"absent", true, {0, 0x03, 0x00, 0x00, 0x00}, panel_colors::kRed, false},
        {"other address", true, {22, 0x03, 0x00, 0x00, 0x00}, panel_colors::kRed, false},
        {"line fault", true, {21, 0x03, 0x00, 0x00, 0x04}, panel_colors::kRed, true},
        {"display and zones do not matter", true, {21, 0x0F, 0x50, 0xFF, 0x00}, panel_colors::kGreen, true},
        {"unmonitored, in order", false, {21, 0x03, 0x00, 0x00, 0x00}, panel_colors::kGrey, false},
        {"unmonitored, faulty", false, {0, 0x13, 0x00, 0x00, 0xFF}, panel_colors::kGrey, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the colour and caption of the previous case from hiding a
        // missed update.
        OverviewRig rig;
        rig.panels.block(n).monitored.set(c.monitored);
        rig.status.setRecord(n, c.record);
        // Without this flag draw() would leave the panels as they were, because device records are
        // decoded only when the status is marked as new.
        rig.status.fresh = true;
        rig.overview.draw();
        EXPECT_EQ(rig.panels.block(n).color(), c.color) << c.what;
        EXPECT_EQ(rig.panels.block(n).present(), c.present) << c.what;
        // The record of block 21 belongs to no other panel.
        EXPECT_EQ(rig.panels.block(20).color(), panel_colors::kGrey) << c.what;
        // Block 21 is the one device that can be monitored in this rig, so the summary must agree
        // with its panel: red raises the caption and the tab image, green and grey leave both off.
        EXPECT_EQ(rig.faultShown(), c.color == panel_colors::kRed) << c.what;
        EXPECT_EQ(rig.overviewTabImage(), c.color == panel_colors::kRed ? image_list::kFault : image_list::kNone)
            << c.what;
        // Drawing consumes the news, so the next tick does not decode the same block again.
        EXPECT_FALSE(rig.status.fresh) << c.what;
    }
}

TEST(Overview, ConsolePanelColourAndPresentMark)
{
    struct Case {
        bool monitored;
        std::uint8_t value;
        Rgb color;
        bool present;
    };
    // The whole byte is compared with 1. The value 0x81 has bit 0 set and is still red, so a bit
    // test in place of the comparison would fail here. Unlike a block, a faulty console also loses
    // its present mark.
    const Case cases[] = {
        {true, 1, panel_colors::kGreen, true},  {true, 0, panel_colors::kRed, false},
        {true, 2, panel_colors::kRed, false},   {true, 0x81, panel_colors::kRed, false},
        {false, 1, panel_colors::kGrey, false}, {false, 0, panel_colors::kGrey, false},
    };
    // First, middle and last console, at bytes 326, 330 and 334, so an offset wrong by one shows
    // at either end.
    for (int m : {1, 5, 9}) {
        for (const Case& c : cases) {
            OverviewRig rig;
            rig.panels.console(m).monitored.set(c.monitored);
            rig.status.block[325 + static_cast<std::size_t>(m)] = c.value;
            rig.status.fresh = true;
            rig.overview.draw();
            EXPECT_EQ(rig.panels.console(m).color(), c.color) << m << " " << int(c.value);
            EXPECT_EQ(rig.panels.console(m).present(), c.present) << m << " " << int(c.value);
            EXPECT_EQ(rig.faultShown(), c.color == panel_colors::kRed);
        }
    }
}

TEST(Overview, SilenceTurnsEveryMonitoredPanelRedAndShowsTheFaultCaption)
{
    OverviewRig rig;
    rig.monitorAll();
    // One block and one console are left out, to show that both kinds of device stay grey through
    // a good status and through silence.
    rig.panels.block(40).monitored.set(false);
    rig.panels.console(3).monitored.set(false);
    rig.status.deliver(rig.healthy());
    rig.overview.draw();
    for (int d = 1; d <= kDeviceCount; ++d) {
        const bool unmonitored = d == blockDevice(40) || d == consoleDevice(3);
        EXPECT_EQ(rig.panels.device(d).color(), unmonitored ? panel_colors::kGrey : panel_colors::kGreen) << d;
        EXPECT_EQ(rig.panels.device(d).present(), !unmonitored) << d;
    }
    EXPECT_FALSE(rig.faultShown());
    EXPECT_EQ(rig.overviewTabImage(), image_list::kNone);

    // The link goes silent: the block is zeroed and flagged as new.
    rig.status.deliver(StatusBlock{});
    // In a zeroed block the address byte 0 matches no block number from 1 to 64, and a console
    // byte of 0 is not 1. Silence therefore needs no rule of its own: the ordinary decoding makes
    // each monitored device absent and red.
    rig.overview.draw();
    for (int d = 1; d <= kDeviceCount; ++d) {
        const bool unmonitored = d == blockDevice(40) || d == consoleDevice(3);
        EXPECT_EQ(rig.panels.device(d).color(), unmonitored ? panel_colors::kGrey : panel_colors::kRed) << d;
        EXPECT_FALSE(rig.panels.device(d).present()) << d;
    }
    EXPECT_EQ(rig.blockFaultText(), (Caption{"Неисправность в системе ZB!", colors::kRed, true}));
    EXPECT_EQ(rig.overviewTabImage(), image_list::kFault);

    // The first frame afterwards restores the picture.
    rig.status.deliver(rig.healthy());
    // The fault state is not latched. One good status block is enough to hide the caption and
    // reset the tab image.
    rig.overview.draw();
    EXPECT_EQ(rig.panels.block(1).color(), panel_colors::kGreen);
    EXPECT_FALSE(rig.faultShown());
    EXPECT_EQ(rig.overviewTabImage(), image_list::kNone);
}

TEST(Overview, UnmonitoredFaultsNeverRaiseTheCaption)
{
    OverviewRig rig;
    // Block 1 is in order with group 0. The other records are all zero and would count as faults
    // if the summary forgot to ask whether the device is monitored.
    rig.panels.block(1).monitored.set(true);
    rig.status.setRecord(1, BlockRecord{1, 0, 0, 0, 0});
    // Everything else is absent but not monitored.
    rig.status.fresh = true;
    rig.overview.draw();
    EXPECT_FALSE(rig.faultShown());
    EXPECT_EQ(rig.overviewTabImage(), image_list::kNone);
}

TEST(Overview, UnchangedStatusCostsNoChangeNotification)
{
    OverviewRig rig;
    rig.monitorAll();
    rig.status.deliver(rig.healthy());
    // Block 7 starts at byte 5 * 6 = 30, so this is the second byte of its record. The flag set by
    // deliver() is still pending, so the edit is picked up by the draw below.
    rig.status.block[5 * 6 + 1] = 0x13; // battery of ZB7
    // 0x05 has bits 0 and 2 set, which lights contact group lamps 1 and 3. The repeated draw then
    // has lit lamps to preserve as well as idle ones.
    rig.status.block[323] = 0x05;
    rig.overview.draw();
    ASSERT_EQ(rig.panels.block(7).color(), panel_colors::kRed);

    // Watching starts after the first draw, so the counter sees only what later draws change.
    ChangeCounter counter;
    for (int d = 1; d <= kDeviceCount; ++d) {
        counter.watch(rig.panels.device(d).color);
        counter.watch(rig.panels.device(d).present);
    }
    for (auto& lamp : rig.overview.lamps().dk)
        counter.watch(lamp);
    for (auto& lamp : rig.overview.lamps().kc)
        counter.watch(lamp);
    for (auto& lamp : rig.overview.lamps().mb)
        counter.watch(lamp);
    counter.watch(rig.blockFaultText);
    counter.watch(rig.overviewTabImage);

    // The same block again.
    rig.status.fresh = true;
    // This draw does process the block, as the cleared flag shows, but rewriting a value that is
    // already held must not reach the watchers.
    rig.overview.draw();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FALSE(rig.status.fresh);

    // Bytes that changed without the flag are not drawn yet.
    rig.status.block[0] = 0;
    // Byte 0 is the address byte of block 1. Zeroing it makes the block absent, but that stays
    // invisible until the status is flagged.
    rig.overview.draw();
    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(rig.panels.block(1).color(), panel_colors::kGreen);

    // With the flag: exactly the one panel's colour and mark move.
    rig.status.fresh = true;
    rig.overview.draw();
    // The two changes are the colour going from green to red and the present mark going from true
    // to false. The caption and tab image add nothing, because the fault of block 7 had already
    // raised them.
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(rig.panels.block(1).color(), panel_colors::kRed);
}

TEST(Overview, ContactLampsFollowTheirBytes)
{
    OverviewRig rig;
    // Bit k-1 drives lamp k, so bits 0, 2 and 7 light lamps 1, 3 and 8.
    rig.status.block[325] = 0b1000'0101;
    // Contact groups span two bytes with the low half at the higher offset: byte 323 holds groups
    // 1 to 8 and byte 322 groups 9 to 16. Here 0x08 lights group 4, and 0x81 below lights groups 9
    // and 16.
    rig.status.block[323] = 0x08;
    rig.status.block[322] = 0x81;
    rig.status.fresh = true;
    rig.overview.draw();
    for (int k = 1; k <= 8; ++k) {
        const bool dk = k == 1 || k == 3 || k == 8;
        EXPECT_EQ(rig.overview.lamps().dk[k - 1](), dk ? contact_colors::kActive : contact_colors::kIdle) << k;
        EXPECT_EQ(rig.overview.lamps().kc[k - 1](), k == 4 ? contact_colors::kActive : contact_colors::kIdle) << k;
    }
    for (int g = 9; g <= 16; ++g)
        EXPECT_EQ(rig.overview.lamps().kc[g - 1](), g == 9 || g == 16 ? contact_colors::kActive : contact_colors::kIdle)
            << g;
    EXPECT_EQ(contact_colors::kActive, (Rgb{0, 255, 0}));

    // SourceOpov on "откл" (or nothing chosen): the paging console lamps stay grey.
    for (int item : {0, -1}) {
        // Byte 325 still holds its three set bits, so the idle lamps below come from the source
        // choice and not from the data.
        rig.source.set(item);
        rig.status.fresh = true;
        rig.overview.draw();
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(rig.overview.lamps().dk[k - 1](), contact_colors::kIdle) << item << " " << k;
    }
}

TEST(Overview, SimulationPanelsWriteIntoTheStatusBlockItself)
{
    OverviewRig rig;
    rig.status.block[325] = 0x01;
    rig.status.block[323] = 0x01;
    rig.status.block[322] = 0x01;
    // The simulated values differ from the 0x01 bytes above, so a substitution is visible at once.
    // The dk field is left unset, which stands for a hidden paging console panel.
    rig.simulation.kcLow = 0x30;
    rig.simulation.kcHigh = 0x80;
    rig.simulation.mb = 0x02;

    // Without fresh status and without the paging console panel nothing is substituted
    // into the block; the ModBus byte follows its panel at every tick.
    rig.overview.draw();
    EXPECT_EQ(rig.status.block[323], 0x01);
    EXPECT_EQ(rig.modbus.inputByte(), 0x02);
    EXPECT_EQ(rig.overview.lamps().mb[1](), contact_colors::kActive);

    rig.status.fresh = true;
    rig.overview.draw();
    // The contact group bytes are replaced before the lamps are drawn. 0x30 lights indexes 4 and
    // 5, the overwritten bit 0 goes dark, and 0x80 in the high byte lights index 8 + 7 = 15.
    EXPECT_EQ(rig.status.block[323], 0x30);
    EXPECT_EQ(rig.status.block[322], 0x80);
    EXPECT_EQ(rig.status.block[325], 0x01); // its panel is hidden
    EXPECT_EQ(rig.overview.lamps().kc[4](), contact_colors::kActive);
    EXPECT_EQ(rig.overview.lamps().kc[0](), contact_colors::kIdle);
    EXPECT_EQ(rig.overview.lamps().kc[15](), contact_colors::kActive);

    // The paging console panel redraws at every tick, substituting as it goes.
    rig.simulation.dk = 0x40;
    // No fresh status is set here, yet the byte is written and drawn. 0x40 is bit 6, hence lamp
    // index 6.
    rig.overview.draw();
    EXPECT_EQ(rig.status.block[325], 0x40);
    EXPECT_EQ(rig.overview.lamps().dk[6](), contact_colors::kActive);
    EXPECT_FALSE(rig.status.fresh);
    // Zero is a shown panel with all contacts open, not a hidden one, so it is still substituted
    // into the block.
    rig.simulation.dk = 0x00;
    rig.overview.draw();
    EXPECT_EQ(rig.overview.lamps().dk[6](), contact_colors::kIdle);

    // With SourceOpov on "откл" the paging console byte is left alone.
    rig.source.set(0);
    rig.simulation.dk = 0x11;
    rig.overview.draw();
    // The zero is what the previous step wrote. Had the substitution ignored the source choice,
    // the byte would now be 0x11.
    EXPECT_EQ(rig.status.block[325], 0x00);
}

TEST(Overview, ModbusLampsFollowTheInputByteWhileTheControllerIsSilent)
{
    OverviewRig rig;
    // Bits 1 and 2 are set, so lamps 2 and 3 light.
    rig.modbus.substitute(0b0000'0110);
    rig.overview.draw(); // no fresh status
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(rig.overview.lamps().mb[k - 1](), k == 2 || k == 3 ? contact_colors::kActive : contact_colors::kIdle)
            << k;
    rig.modbus.substitute(0);
    rig.overview.draw();
    EXPECT_EQ(rig.overview.lamps().mb[1](), contact_colors::kIdle);
}

TEST(ImageList, FourColouredSquaresThenNone)
{
    EXPECT_EQ(imageListColor(0), (Rgb{0, 128, 0}));
    EXPECT_EQ(imageListColor(1), (Rgb{255, 0, 0}));
    EXPECT_EQ(imageListColor(2), (Rgb{150, 200, 255}));
    EXPECT_EQ(imageListColor(3), (Rgb{255, 255, 0}));
    // Index 4 is the first past the four colours. It and -1 give an empty optional, so a caller
    // must check before using the colour.
    EXPECT_EQ(imageListColor(4), std::nullopt);
    EXPECT_EQ(imageListColor(-1), std::nullopt);
}

} // namespace
} // namespace darvent
