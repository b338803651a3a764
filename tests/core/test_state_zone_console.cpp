// The zone console: zone buttons, ALL, BROADCAST, the release timer and the console
// refresh after a settings load, checked on the command image and on the wire.
#include <gtest/gtest.h>

#include "core/protocol/command_image.h"
#include "core/protocol/frames.h"
#include "core/state/zone_console.h"
#include "support/link_rig.h"
#include "support/timer_probe.h"
#include "state_fakes.h"

namespace darvent {
namespace {

using Frame = std::pair<int, int>; // index, value

// A console on a bare command image with no link behind it. Tests using it check which entries a
// press writes, not what is sent. The console is built in the constructor body because the station
// timers must be created and the release timer claimed first.
struct ConsoleRig {
    ManualScheduler scheduler;
    CommandImage image;
    FakeDkPass dkPass;
    Property<bool> setAddressEnabled{true};
    // The button release timer, held as the station holds it; a test gives it its tick.
    TimerHandle release;
    std::unique_ptr<ZoneConsole> console;

    ConsoleRig()
    {
        scheduler.createStationTimers();
        release = scheduler.claim(StationTimer::ButtonRelease, {});
        // The callback captures the rig's address and looks up the timer when it is called, so the
        // rig must stay in place while the console lives.
        console = std::make_unique<ZoneConsole>([this] { release->start(); }, image, dkPass, setAddressEnabled);
    }
};

// A console on a working controller link: what it writes reaches the wire through the
// exchange tick.
struct WireRig {
    LinkRig link;
    FakeDkPass dkPass;
    Property<bool> setAddressEnabled{true};
    std::unique_ptr<ZoneConsole> console;

    WireRig()
    {
        link.startWith({"KC-5120 line"});
        TimerProbe{link.scheduler}.timer(StationTimer::Heartbeat).stop(); // the heartbeat is not the subject
        // The console writes into the link's own image, so the exchange tick finds its changes
        // without any further call.
        console = std::make_unique<ZoneConsole>([this] { link.buttonRelease->start(); }, link.link->image(), dkPass,
                                                setAddressEnabled);
    }

    // Exchange ticks with acknowledgements until nothing is left to send.
    std::vector<Frame> drain()
    {
        // Each turn runs one tick, which sends at most one frame, then queues an acknowledgement
        // and gives the link 10 ms to receive it, so the next tick is free to send. A tick that
        // adds no write ends the loop, and the limit of 200 stops a sender that would go on
        // repeating itself.
        std::vector<Frame> frames;
        for (int i = 0; i < 200; ++i) {
            const std::size_t before = link.controllerWrites().size();
            link.link->exchangeTick();
            link.driver.queue(link.controller(), {kAckFrameType});
            link.scheduler.advance(10);
            if (link.controllerWrites().size() == before)
                break;
            // The first two bytes of a written frame are the entry index and its value, which is
            // all the tests compare.
            const auto& f = link.controllerWrites().back();
            frames.emplace_back(f[0], f[1]);
        }
        return frames;
    }
};

TEST(ZoneConsole, EveryButtonTogglesExactlyItsOwnBit)
{
    ConsoleRig rig;
    for (int n = 1; n <= kBlockCount; ++n) {
        for (int k = 1; k <= kZoneCount; ++k) {
            rig.console->pressZone(n, k);
            // The whole image is scanned after each press, so a stray write to another entry is
            // caught. For ZB3 SP4, entry 3 must be 1 << 3 = 8 and the others 0.
            for (int i = 0; i < CommandImage::kSize; ++i) {
                const int expected = i == n ? (1 << (k - 1)) : 0;
                ASSERT_EQ(rig.image.value(i), expected) << "ZB" << n << " SP" << k << " entry " << i;
                // A press changes the wanted value and leaves the sent copy alone. The difference
                // between the two is what the exchange tick later acts on.
                ASSERT_EQ(rig.image.sent(i), 0) << "ZB" << n << " SP" << k;
            }
            ASSERT_EQ(rig.console->zone(n, k).lamp(), console_colors::kLampOn);
            ASSERT_EQ(rig.console->zone(n, k).face(), console_colors::kButtonPressed);
            ASSERT_TRUE(rig.console->zoneSelected(n, k));
            // The second press also returns the image to zero, which the check of the next button
            // relies on.
            rig.console->pressZone(n, k);
            ASSERT_EQ(rig.image.value(n), 0) << "ZB" << n << " SP" << k;
            ASSERT_EQ(rig.console->zone(n, k).lamp(), console_colors::kLampOff);
            ASSERT_FALSE(rig.console->zoneSelected(n, k));
        }
    }
}

TEST(ZoneConsole, ZonesOfOneBlockShareItsByte)
{
    ConsoleRig rig;
    rig.console->pressZone(3, 1);
    rig.console->pressZone(3, 8);
    rig.console->pressZone(4, 5);
    // SP1 is bit 0 and SP8 is bit 7, giving 0x81. Releasing SP1 below must keep bit 7, so a press
    // changes one bit and does not replace the byte.
    EXPECT_EQ(rig.image.value(3), 0x81);
    EXPECT_EQ(rig.image.value(4), 0x10);
    rig.console->pressZone(3, 1);
    EXPECT_EQ(rig.image.value(3), 0x80);
    // Out of range presses are ignored.
    rig.console->pressZone(0, 1);
    // Block 65 has no buttons although the image has an entry 65, and zone 9 would need a bit
    // beyond the byte. Both must leave the image untouched.
    rig.console->pressZone(65, 1);
    rig.console->pressZone(1, 9);
    EXPECT_EQ(rig.image.value(1), 0);
    EXPECT_EQ(rig.image.value(65), 0);
}

TEST(ZoneConsole, AllOnAndOffSendOnlyEntry95)
{
    WireRig rig;
    rig.console->pressAll();
    EXPECT_EQ(rig.console->view().allLamp(), console_colors::kLampOn);
    EXPECT_EQ(rig.console->view().allButtonFace(), console_colors::kButtonPressed);
    // ALL sets 64 block bytes in the image, yet one frame goes out. The sent copies of the block
    // entries must be brought level with their new values, or each of them would follow as a frame
    // of its own.
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{95, 1}}));
    for (int n = 1; n <= kBlockCount; ++n) {
        EXPECT_EQ(rig.link.link->image().value(n), 0xFF) << n;
        for (int k = 1; k <= kZoneCount; ++k) {
            EXPECT_TRUE(rig.console->zoneSelected(n, k));
            EXPECT_EQ(rig.console->zone(n, k).lamp(), console_colors::kLampOn);
        }
    }

    rig.console->pressAll();
    EXPECT_EQ(rig.console->view().allLamp(), console_colors::kLampOff);
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{95, 0}}));
    for (int n = 1; n <= kBlockCount; ++n) {
        EXPECT_EQ(rig.link.link->image().value(n), 0) << n;
        // Value and sent copy are both 0 here, so no block entry is left pending after ALL is
        // switched off.
        EXPECT_EQ(rig.link.link->image().sent(n), 0) << n;
        EXPECT_EQ(rig.console->zone(n, 8).lamp(), console_colors::kLampOff);
    }

    // Both presses between two ticks: nothing at all.
    rig.console->pressAll();
    rig.console->pressAll();
    // Entry 95 went to 1 and back to 0 before a tick looked at it, so it equals what was last
    // sent.
    EXPECT_EQ(rig.drain(), std::vector<Frame>{});
}

TEST(ZoneConsole, AllThenOneZoneOffSendsOnlyThatBlocksByte)
{
    WireRig rig;
    rig.console->pressAll();
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{95, 1}}));
    rig.console->pressZone(5, 3);
    // 0xFF without bit 2 is 0xFB. Just this block differs from its sent copy, so the other 63 stay
    // off the wire.
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{5, 0xFB}}));
    // The ALL lamp and flag record the button's own state, not a summary of the zones, so they
    // stay on with one zone off.
    EXPECT_EQ(rig.console->view().allLamp(), console_colors::kLampOn);
    EXPECT_TRUE(rig.console->allOn());
    EXPECT_EQ(rig.link.link->image().value(95), 1);
    EXPECT_EQ(rig.console->zone(5, 3).lamp(), console_colors::kLampOff);
}

TEST(ZoneConsole, PendingZoneChangeIsDroppedByAll)
{
    WireRig rig;
    rig.console->pressZone(9, 2);
    rig.console->pressAll();
    // Entry 9 was waiting with 0x02. ALL overwrites it with 0xFF and marks it as sent, so no
    // separate frame follows.
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{95, 1}}));

    rig.console->pressAll();
    rig.drain();
    rig.console->pressZone(10, 1);
    rig.console->pressAll();
    // On and off again leaves entry 95 as last sent and clears the waiting bit of block 10, so the
    // earlier zone press is lost without a frame.
    rig.console->pressAll();
    EXPECT_EQ(rig.drain(), std::vector<Frame>{});
    EXPECT_EQ(rig.link.link->image().value(10), 0);
}

TEST(ZoneConsole, BroadcastOnAndOff)
{
    WireRig rig;
    const CommandImage& image = rig.link.link->image();
    rig.console->pressBroadcast();
    EXPECT_TRUE(rig.console->broadcastOn());
    EXPECT_EQ(rig.console->view().broadcastButtonFace(), console_colors::kBroadcastPressed);
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOn);
    // While broadcast is on, address setting is disabled. It is enabled again when broadcast goes
    // off.
    EXPECT_FALSE(rig.setAddressEnabled());
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{99, 1}, {101, 1}}));

    rig.console->pressBroadcast();
    EXPECT_FALSE(rig.console->broadcastOn());
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOff);
    EXPECT_TRUE(rig.setAddressEnabled());
    // Switching off clears entry 101 alone. Entry 99 keeps its 1, so the two presses are not
    // mirror images on the wire.
    EXPECT_EQ(rig.drain(), (std::vector<Frame>{{101, 0}}));
    EXPECT_EQ(image.value(99), 1);
}

TEST(ZoneConsole, BroadcastIsIgnoredDuringAPagingConsolePass)
{
    ConsoleRig rig;
    rig.dkPass.active = true;
    // The whole press is dropped during a pass: face, lamp, address setting and both entries keep
    // their values.
    rig.console->pressBroadcast();
    EXPECT_FALSE(rig.console->broadcastOn());
    EXPECT_EQ(rig.console->view().broadcastButtonFace(), console_colors::kBroadcast);
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOff);
    EXPECT_TRUE(rig.setAddressEnabled());
    EXPECT_EQ(rig.image.value(99), 0);
    EXPECT_EQ(rig.image.value(101), 0);

    // Switched on before the pass, it cannot be switched off during it either.
    rig.dkPass.active = false;
    rig.console->pressBroadcast();
    rig.dkPass.active = true;
    rig.console->pressBroadcast();
    EXPECT_TRUE(rig.console->broadcastOn());
    EXPECT_EQ(rig.image.value(101), 1);
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOn);
}

TEST(ZoneConsole, ReleaseTimerRestoresEveryButtonOnce)
{
    ConsoleRig rig;
    const Timer& release = rig.scheduler.timer(StationTimer::ButtonRelease);
    // The console starts this timer but does not handle its tick, so the owner supplies the
    // handler. Stopping the timer first makes each release cause a single restore.
    rig.release.setHandler([&] {
        rig.release->stop();
        rig.console->restoreButtonColours();
    });
    rig.console->pressZone(2, 2);
    rig.console->pressZone(64, 8);
    rig.console->pressAll();
    rig.console->pressBroadcast();
    // One release covers all four buttons pressed before it, since the restore resets every face
    // and not just the last one pressed.
    rig.console->buttonReleased();
    EXPECT_TRUE(release.enabled());
    // Stepping 99 ms and then 1 ms pins the delay at exactly 100 ms.
    rig.scheduler.advance(99);
    EXPECT_EQ(rig.console->zone(2, 2).face(), console_colors::kButtonPressed);
    rig.scheduler.advance(1);
    EXPECT_FALSE(release.enabled());
    EXPECT_EQ(rig.console->view().broadcastButtonFace(), (Rgb{224, 5, 0}));
    EXPECT_EQ(rig.console->view().allButtonFace(), (Rgb{0, 0, 0}));
    for (int n = 1; n <= kBlockCount; ++n)
        for (int k = 1; k <= kZoneCount; ++k)
            ASSERT_EQ(rig.console->zone(n, k).face(), (Rgb{0, 0, 0}));
    // Lamps are state, not faces: they stay.
    EXPECT_EQ(rig.console->view().allLamp(), console_colors::kLampOn);
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOn);
}

TEST(ZoneConsole, RefreshAfterLoadFollowsTheImageButNotAll)
{
    ConsoleRig rig;
    // Each block byte is full, but entry 95 is left at 0, so the zones look as they would after
    // ALL without that button having been pressed.
    for (int n = 1; n <= kBlockCount; ++n)
        rig.image.write(n, 0xFF);
    rig.image.write(101, 1);
    rig.console->refreshFromImage();
    for (int n = 1; n <= kBlockCount; ++n)
        for (int k = 1; k <= kZoneCount; ++k) {
            ASSERT_EQ(rig.console->zone(n, k).lamp(), console_colors::kLampOn);
            ASSERT_TRUE(rig.console->zoneSelected(n, k));
        }
    // ALL is not inferred from 64 full bytes. Its lamp and flag stay off after the refresh.
    EXPECT_EQ(rig.console->view().allLamp(), console_colors::kLampOff);
    EXPECT_FALSE(rig.console->allOn());
    EXPECT_TRUE(rig.console->broadcastOn());
    EXPECT_EQ(rig.console->view().broadcastLamp(), console_colors::kLampOn);
    EXPECT_FALSE(rig.setAddressEnabled());
    // Refreshing reads the image without marking anything as sent, so the loaded values still
    // count as changes to be sent.
    for (int i = 0; i < CommandImage::kSize; ++i)
        ASSERT_EQ(rig.image.sent(i), 0) << i;

    // Bit 0 of entry 101 decides; single zones map bit k-1 to SPk.
    rig.image.write(101, 2);
    // The 2 written above has bit 0 clear, so broadcast goes off although the entry is not zero.
    // 0x05 has bits 0 and 2 set, which selects SP1 and SP3.
    rig.image.write(7, 0x05);
    rig.console->refreshFromImage();
    EXPECT_FALSE(rig.console->broadcastOn());
    EXPECT_TRUE(rig.setAddressEnabled());
    for (int k = 1; k <= kZoneCount; ++k)
        EXPECT_EQ(rig.console->zoneSelected(7, k), k == 1 || k == 3) << k;
    // The refreshed flag decides the next press.
    rig.console->pressZone(7, 1);
    // SP1 was selected by the refresh, so the press clears bit 0 and 0x05 becomes 0x04, with SP3
    // kept.
    EXPECT_EQ(rig.image.value(7), 0x04);
}

} // namespace
} // namespace darvent
