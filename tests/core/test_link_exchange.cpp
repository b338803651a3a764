// The sending side of the controller link: exchange tick, heartbeat, controller address,
// control reset, and the computed entries 91 and 92.
#include <gtest/gtest.h>

#include "core/protocol/crc8.h"
#include "core/protocol/frames.h"
#include "core/protocol/status_layout.h"
#include "support/link_rig.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected frames come from the same builder the program offers, so comparisons with them check
// which index and value left. The frame length and checksum are checked separately in the first
// exchange test.
Bytes frameBytes(std::uint8_t index, std::uint8_t value)
{
    const CommandFrame f = makeCommandFrame(index, value);
    return Bytes(f.begin(), f.end());
}

class ExchangeTick : public ::testing::Test {
protected:
    // Starting the rig comes first, because the heartbeat is stopped afterwards. Left running, it
    // would keep changing entry 96 and mix its frames with those a test expects.
    ExchangeTick()
    {
        rig.startWith({"KC-5120 line"});
        // The heartbeat has its own test.
        TimerProbe{rig.scheduler}.timer(StationTimer::Heartbeat).stop();
    }

    // One exchange tick and the controller's acknowledgement; returns what left, if anything.
    std::optional<Bytes> tickAndAck()
    {
        // The number of frames before the tick tells a new frame from an old one; without it,
        // back() would return the previous frame after a tick that sent nothing.
        const std::size_t before = rig.controllerWrites().size();
        rig.link->exchangeTick();
        // Queued even when nothing was sent. The 10 ms that follow let the link receive it, so the
        // next tick starts without an outstanding acknowledgement.
        rig.driver.queue(rig.controller(), {kAckFrameType});
        rig.scheduler.advance(10);
        if (rig.controllerWrites().size() == before)
            return std::nullopt;
        return rig.controllerWrites().back();
    }

    // Runs Timer_animation as the station does (exchange tick, then the overview draws and
    // clears the new-status flag) for ms, and records what left, with the time.
    std::vector<std::pair<std::int64_t, Bytes>> runTicks(std::int64_t ms)
    {
        std::vector<std::pair<std::int64_t, Bytes>> sent;
        // The callback refers to the local list sent, so the timer is stopped before the list is
        // returned.
        const TimerHandle tick = rig.scheduler.claim(StationTimer::ExchangeAndRedraw, [&] {
            const std::size_t before = rig.controllerWrites().size();
            rig.link->exchangeTick();
            // No acknowledgements are queued here, so the link goes on awaiting one. Sending is
            // blocked when that coincides with fresh status, and clearing the flag keeps later
            // entries free to go.
            rig.link->clearNewStatus();
            if (rig.controllerWrites().size() != before)
                sent.emplace_back(rig.scheduler.now(), rig.controllerWrites().back());
        });
        tick->start();
        rig.scheduler.advance(ms);
        tick->stop();
        return sent;
    }

    LinkRig rig;
};

TEST_F(ExchangeTick, LowestChangedIndexFirstOneFramePerTick)
{
    // Entries are written out of order on purpose: 7, 3, 101 must leave as 3, 7, 101, one per
    // tick, and the fourth tick finds nothing.
    rig.link->image().write(7, 0x40);
    rig.link->image().write(3, 0x02);
    rig.link->image().write(101, 1);
    EXPECT_EQ(tickAndAck(), frameBytes(3, 0x02));
    EXPECT_EQ(rig.link->view().commandSentLamp(), colors::kLime);
    EXPECT_EQ(tickAndAck(), frameBytes(7, 0x40));
    EXPECT_EQ(tickAndAck(), frameBytes(101, 1));
    EXPECT_EQ(tickAndAck(), std::nullopt);
    for (const Bytes& f : rig.controllerWrites()) {
        ASSERT_EQ(f.size(), 3u);
        // The last byte is the CRC of the two bytes before it.
        EXPECT_EQ(f[2], crc8(f.data(), 2));
    }
    EXPECT_EQ(rig.link->view().changeFlagText(), "fl_change_buf_txd_zb = 0");
}

TEST_F(ExchangeTick, ValueChangedAndBackSendsNothingAndOnlyTheLatestValueLeaves)
{
    rig.link->image().write(20, 5);
    // A change is judged against the value last sent, not by the act of writing. Entry 20 is back
    // at 0, which equals its sent copy, so there is nothing to send.
    rig.link->image().write(20, 0);
    EXPECT_EQ(tickAndAck(), std::nullopt);
    rig.link->image().write(20, 5);
    rig.link->image().write(20, 6);
    EXPECT_EQ(tickAndAck(), frameBytes(20, 6));
    // A local write moves the record without a frame.
    rig.link->image().writeLocal(30, 8);
    EXPECT_EQ(tickAndAck(), std::nullopt);
}

TEST(ExchangeSendCondition, SendsUnlessAnAckIsOutstandingAndFreshStatusWaits)
{
    struct Case {
        bool awaiting;
        bool newStatus;
        bool sends;
    };
    // Sending stops in just one of the four combinations: an acknowledgement outstanding and fresh
    // status waiting together. Either condition alone lets the frame go.
    for (const Case c :
         {Case{false, false, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        LinkRig rig;
        rig.startWith({"KC"});
        rig.link->sender().setAwaitingAck(c.awaiting);
        rig.link->receiver().setNewStatus(c.newStatus);
        rig.link->image().write(50, 1);
        rig.link->exchangeTick();
        EXPECT_EQ(rig.controllerWrites().size(), c.sends ? 1u : 0u) << c.awaiting << c.newStatus;
        // The repeat lamp follows the flag as it stood before the tick, so it is lime in the
        // blocked case too and grey when the frame just sent is the first one awaited.
        EXPECT_EQ(rig.link->view().repeatLamp(), c.awaiting ? colors::kLime : colors::kGrey);
        EXPECT_EQ(rig.link->view().commandSentLamp(), c.sends ? colors::kLime : colors::kGrey);
        EXPECT_EQ(rig.link->awaitingAck(), c.awaiting || c.sends);
        // In the blocked case the sent copy stays 0 while the entry holds 1, so the change remains
        // pending.
        EXPECT_EQ(rig.link->image().sent(50), c.sends ? 1 : 0);
    }
}

TEST_F(ExchangeTick, BusyOrSilentAdapterSendsNothingAndKeepsTheChange)
{
    rig.link->image().write(10, 1);
    // Bytes still unsent in the adapter hold the tick back, and so does a failed query for them.
    // Neither may mark entry 10 as sent, or the third tick would have nothing to send.
    rig.driver.unsent = 3;
    EXPECT_EQ(tickAndAck(), std::nullopt);
    rig.driver.unsent = 0;
    rig.driver.unsentError = LineError::Other;
    EXPECT_EQ(tickAndAck(), std::nullopt);
    rig.driver.unsentError.reset();
    EXPECT_EQ(tickAndAck(), frameBytes(10, 1));
}

TEST_F(ExchangeTick, ControllerAddressThreeSendsEntry100Value3)
{
    EXPECT_EQ(rig.link->view().controllerAddressItem(), 8);
    // The item is counted from zero and the address from one: item 2 is sent as value 3 in entry
    // 100.
    rig.link->selectControllerAddress(2);
    EXPECT_EQ(rig.link->view().controllerAddressItem(), 2);
    EXPECT_EQ(tickAndAck(), frameBytes(100, 3));
}

TEST_F(ExchangeTick, HeartbeatAlternatesWhileTheAdapterAnswersAndStopsWhenItIsGone)
{
    // Restarts the timer that the fixture stopped.
    TimerProbe{rig.scheduler}.timer(StationTimer::Heartbeat).start();
    const auto sent = runTicks(4500);
    ASSERT_EQ(sent.size(), 4u);
    const std::uint8_t expected[] = {90, 0, 90, 0};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].second, frameBytes(96, expected[i])) << i;
        if (i > 0) {
            // About one per second: the change waits for the next exchange tick.
            EXPECT_GE(sent[i].first - sent[i - 1].first, 600) << i;
            EXPECT_LE(sent[i].first - sent[i - 1].first, 1500) << i;
        }
    }
    rig.driver.unsentError = LineError::DeviceNotFound;
    // Three seconds would otherwise bring about three more changes, so an unchanged value shows
    // that the heartbeat has stopped while the adapter does not answer.
    const std::uint8_t held = rig.link->image().value(96);
    rig.scheduler.advance(3000);
    EXPECT_EQ(rig.link->image().value(96), held);
}

TEST_F(ExchangeTick, ControlResetSendsNinetyOneThenZeroThenEveryNonZeroEntry)
{
    rig.link->image().write(5, 0x11);
    rig.link->image().write(100, 9);
    // Sends what is pending until a tick finds nothing. From here on, entries 5 and 100 can leave
    // again just because the reset clears their sent copies.
    while (tickAndAck()) {
    }
    const std::int64_t pressedAt = rig.scheduler.now();

    rig.link->resetPressed();
    EXPECT_EQ(rig.link->view().resetButtonFace(), fromBgr(0x00008A));
    EXPECT_EQ(rig.link->view().controlResetLamp(), colors::kLime);
    // Pressing the button darkens these four lamps at once, while the reset lamp turns lime.
    for (auto* lamp : {&rig.link->view().frameAcceptedLamp, &rig.link->view().commandSentLamp,
                       &rig.link->view().acknowledgedLamp, &rig.link->view().repeatLamp})
        EXPECT_EQ(lamp->get(), colors::kGrey);
    rig.link->resetReleased();
    rig.scheduler.advance(100);
    EXPECT_EQ(rig.link->view().resetButtonFace(), fromBgr(0x000046));
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::ButtonRelease).enabled());

    // 100 ms have passed since the press, so the run ends 3000 ms after it, leaving time for both
    // reset steps and the resend.
    const auto sent = runTicks(3000 - 100);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].second, frameBytes(90, 1));
    EXPECT_EQ(sent[1].second, frameBytes(90, 0));
    EXPECT_EQ(sent[2].second, frameBytes(5, 0x11));
    // Entry 90 is back at 0 by the time of the resend and equals the cleared copy, so it is not
    // sent a third time.
    EXPECT_EQ(sent[3].second, frameBytes(100, 9));
    // Entry 90 = 0 about a second after the press, the resend a second after that.
    EXPECT_GE(sent[1].first - pressedAt, 1000);
    // The upper limit leaves 400 ms for the exchange tick that picks up the change made at 1000
    // ms.
    EXPECT_LT(sent[1].first - pressedAt, 1400);
    EXPECT_GE(sent[2].first - pressedAt, 2000);
    EXPECT_EQ(rig.link->view().controlResetLamp(), colors::kGrey);
    EXPECT_EQ(rig.link->view().controlRestoreLamp(), colors::kGrey);
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::ControlReset).enabled());
}

TEST_F(ExchangeTick, ResetStepOneLightsRestoreLampAndClearsTheWholeSentCopy)
{
    rig.link->image().writeLocal(0, 3); // index 0 carries no entry but is part of the copy
    // A local write moves the sent copy along with the value, so both entries start with a
    // non-zero copy that the reset has to clear.
    rig.link->image().writeLocal(64, 7);
    rig.link->resetPressed();
    rig.scheduler.advance(1000);
    EXPECT_EQ(rig.link->exchange().resetStep(), 1);
    EXPECT_EQ(rig.link->view().controlRestoreLamp(), colors::kLime);
    EXPECT_EQ(rig.link->image().value(90), 0);
    // No exchange tick runs in this test. One would fill the sent copy again and hide whether it
    // had been cleared.
    rig.scheduler.advance(1000);
    for (int i = 0; i < CommandImage::kSize; ++i)
        ASSERT_EQ(rig.link->image().sent(i), 0) << i;
}

// Contact groups of the controller come from status bytes 323 (1 ... 8) and 322 (9 ... 16).
TEST_F(ExchangeTick, Entry92FromTheContactGroups)
{
    struct Case {
        const char* name;
        std::uint8_t groups1to8, groups9to16;
        std::vector<int> lime;
        std::uint8_t before, expected;
    };
    // Bit 0 of each byte is its lowest group, so 0x02 in the second byte is group 10. One active
    // group gives 15 plus its number: 15 + 10 = 25, whatever its indicator shows. With groups 3
    // and 5 active the indicators decide: both lit give 31 + 5 = 36, only 3 lit gives 31 + 3 = 34.
    // Several active but none lit keeps the old value, here 17.
    const std::vector<Case> cases{
        {"none active", 0, 0, {}, 40, 1},
        {"group 10 alone", 0, 0x02, {}, 1, 25},
        {"group 1 alone", 0x01, 0, {}, 1, 16},
        {"group 16 alone", 0, 0x80, {7}, 1, 31},
        {"groups 3 and 5, both lit", 0x14, 0, {3, 5}, 1, 36},
        {"groups 3 and 5, only 3 lit", 0x14, 0, {3}, 1, 34},
        {"groups 3 and 12, none lit", 0x04, 0x08, {}, 17, 17},
    };
    for (const auto& c : cases) {
        StatusBlock block{};
        block[status_offset::kKcGroups1to8] = c.groups1to8;
        block[status_offset::kKcGroups9to16] = c.groups9to16;
        rig.link->clearNewStatus();
        rig.driver.queue(rig.controller(), makeStatusFrame(block));
        rig.scheduler.advance(10);
        // Stops the test if the block did not arrive whole, since entry 92 would then be worked
        // out from the previous row's groups.
        ASSERT_EQ(rig.link->statusBlock(), block) << c.name;
        // A starting value that differs from the result proves the entry was written; in the last
        // row they are equal because it must be left alone.
        rig.link->image().write(92, c.before);
        HousekeepingInputs in;
        in.modbusAnyInputEnabled = true;
        // Groups are numbered from 1, the indicator array from 0.
        for (int g : c.lime)
            in.kcIndicatorLime[static_cast<std::size_t>(g - 1)] = true;
        rig.link->housekeepingTick(in);
        EXPECT_EQ(rig.link->image().value(92), c.expected) << c.name;
    }
}

TEST_F(ExchangeTick, Entry91FromTheModbusLine)
{
    struct Case {
        bool any, answering;
        std::uint8_t input;
        std::uint8_t expected;
    };
    // A line that does not answer gives 2 whatever the input byte holds. When it answers, a zero
    // input gives 1 and a non-zero one gives 3.
    for (const Case c :
         {Case{true, true, 0, 1}, Case{true, false, 0, 2}, Case{true, false, 0x10, 2}, Case{true, true, 0x10, 3}}) {
        rig.link->housekeepingTick({c.any, c.answering, c.input, {}});
        EXPECT_EQ(rig.link->image().value(91), c.expected) << c.any << c.answering << int(c.input);
        EXPECT_FALSE(rig.link->exchange().entry91Guard());
    }
}

TEST_F(ExchangeTick, Entry91FlipsOncePerActivationWithNoModbusInputEnabled)
{
    const HousekeepingInputs none{};
    const std::uint8_t expected[] = {85, 0, 85, 0};
    for (std::uint8_t value : expected) {
        // Activation permits one flip. The first housekeeping tick uses it and sets the guard, and
        // the remaining four leave the value alone.
        rig.link->onActivated();
        for (int tick = 0; tick < 5; ++tick)
            rig.link->housekeepingTick(none);
        EXPECT_EQ(rig.link->image().value(91), value);
        EXPECT_EQ(tickAndAck(), frameBytes(91, value));
    }
    // An enabled input clears the guard: its state wins, and the flip returns after it.
    rig.link->housekeepingTick({true, true, 0, {}});
    EXPECT_EQ(rig.link->image().value(91), 1);
    // No activation is needed, as the enabled input has already cleared the guard. The flip starts
    // from 1 and goes to 0, not to 85.
    rig.link->housekeepingTick(none);
    EXPECT_EQ(rig.link->image().value(91), 0);
}

TEST(CommandImageEntries, OutOfRangeIndicesAreIgnored)
{
    CommandImage image;
    // Indices -1, 102 and 500 fall outside the image, whose last entry is 101. Writing to them
    // changes nothing and reading them gives 0.
    image.write(-1, 5);
    image.write(102, 5);
    image.writeLocal(500, 5);
    EXPECT_EQ(image.value(-1), 0);
    EXPECT_EQ(image.value(102), 0);
    EXPECT_FALSE(image.firstChanged());
    image.write(0, 9); // index 0 is never sent
    EXPECT_FALSE(image.firstChanged());
    image.write(101, 1);
    image.write(1, 1);
    // The upper bound of 200 lies past the last entry and must be tolerated. Entry 1 is outside
    // the requested range but was never sent, so it is still the first change found.
    image.fullResend(2, 200);
    EXPECT_EQ(image.firstChanged(), 1);
}

// Only a frame the line took whole counts as sent: TxD, the awaited acknowledgement and the
// entry's sent copy follow it. Otherwise nothing changes and the next tick sends the entry
// again, as after a tick that found the line busy.
TEST(ExchangeWriteOutcome, OnlyAFrameTheLineTookWholeCountsAsSent)
{
    struct Case {
        const char* name;
        LineResult<std::size_t> outcome;
        bool sent;
    };
    // A command frame has three bytes, so a count of 2 is treated like a refusal: the entry stays
    // pending and the whole frame is sent anew.
    const std::vector<Case> cases{
        {"taken whole", std::size_t{3}, true},
        {"line full", std::size_t{0}, false},
        {"two of three bytes", std::size_t{2}, false},
        {"write failed", LineError::Other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        rig.startWith({"KC"});
        // Scripts the outcome of one write; the tick further down meets a line that accepts
        // everything.
        rig.driver.nextWrites[rig.controller()] = {c.outcome};
        rig.link->image().write(50, 7);
        rig.link->exchangeTick();
        const Rgb lit = c.sent ? colors::kLime : colors::kGrey;
        EXPECT_EQ(rig.link->view().transmitLamp(), lit);
        EXPECT_EQ(rig.link->view().commandSentLamp(), lit);
        EXPECT_EQ(rig.link->awaitingAck(), c.sent);
        EXPECT_EQ(rig.link->image().sent(50), c.sent ? 7 : 0);

        // The line takes everything again.
        rig.link->exchangeTick();
        // In the first row the entry is already sent, so the last frame is still that of the first
        // tick. In the others it is the retry.
        ASSERT_FALSE(rig.controllerWrites().empty());
        EXPECT_EQ(rig.controllerWrites().back(), frameBytes(50, 7));
        EXPECT_EQ(rig.link->image().sent(50), 7);
        EXPECT_TRUE(rig.link->awaitingAck());
        EXPECT_EQ(rig.link->view().transmitLamp(), colors::kLime);
    }
}

TEST(ExchangeWriteOutcome, OnlyAFrameThatWentOutIsRepeated)
{
    LinkRig rig;
    rig.startWith({"KC"});
    rig.link->image().write(40, 4);
    rig.link->exchangeTick(); // goes out, its acknowledgement is awaited
    ASSERT_TRUE(rig.link->awaitingAck());
    // Darkens the lamp by hand, so that finding it lit later can be put down to a new
    // transmission.
    rig.link->sender().txdLampOff();

    // With no fresh status waiting the next entry may go, but its write fails.
    rig.driver.nextWrites[rig.controller()] = {LineError::Other};
    rig.link->image().write(41, 1);
    // An acknowledgement is still awaited, but without fresh status that does not block the tick,
    // so the write of entry 41 is attempted and fails.
    rig.link->exchangeTick();
    EXPECT_EQ(rig.link->image().sent(41), 0);
    EXPECT_EQ(rig.link->view().transmitLamp(), colors::kGrey);

    // A reception that is no acknowledgement repeats the frame that went out.
    rig.driver.queue(rig.controller(), {0x55});
    rig.scheduler.advance(10);
    ASSERT_EQ(rig.controllerWrites().size(), 2u);
    // The repeated frame is that of entry 40. Had the failed attempt replaced the frame kept for
    // repetition, entry 41 would leave here.
    EXPECT_EQ(rig.controllerWrites().back(), frameBytes(40, 4));
    EXPECT_EQ(rig.link->view().transmitLamp(), colors::kLime);

    // A repetition the line refuses leaves TxD dark and the acknowledgement awaited.
    rig.link->sender().txdLampOff();
    rig.driver.nextWrites[rig.controller()] = {LineError::Other};
    rig.driver.queue(rig.controller(), {0x55});
    rig.scheduler.advance(10);
    // Still two: the refused repetition is not recorded as a write.
    EXPECT_EQ(rig.controllerWrites().size(), 2u);
    EXPECT_EQ(rig.link->view().transmitLamp(), colors::kGrey);
    EXPECT_TRUE(rig.link->awaitingAck());
}

} // namespace
} // namespace darvent
