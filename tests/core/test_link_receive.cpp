// The receive path of the controller link: frames cut from an uneven byte stream, garbage,
// checksums, the new-status throttle, acknowledgements and repeats, silence and recovery.
#include <gtest/gtest.h>

#include <random>

#include "core/link/crc8.h"
#include "core/link/frames.h"
#include "fake_adapter_driver.h"

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A block that tells frames apart by id and holds 0x91 and 0x92 bytes inside, so that
// resynchronisation meets false frame starts.
StatusBlock blockFor(int id)
{
    StatusBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(id) * 13);
    block[0] = static_cast<std::uint8_t>(id);
    return block;
}

Bytes frameFor(int id) { return makeStatusFrame(blockFor(id)); }

Bytes garbage(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    // Plenty of false frame starts.
    for (std::size_t i = 0; i < n; i += 29)
        bytes[i] = kStatusFrameType;
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One chunk per poll; after each poll the overview "draws" (new-status cleared) unless told
// otherwise. Returns the ids of the blocks accepted, in order.
std::vector<int> deliverTo(LinkRig& rig, const std::vector<Bytes>& chunks, bool draw = true)
{
    std::vector<int> ids;
    for (const auto& chunk : chunks) {
        const auto before = rig.link->receiver().acceptedFrames();
        rig.driver.queue(rig.controller(), chunk);
        rig.scheduler.advance(10);
        EXPECT_EQ(rig.driver.queued(rig.controller()), 0u);
        if (rig.link->receiver().acceptedFrames() != before)
            ids.push_back(rig.link->statusBlock()[0]);
        if (draw)
            rig.link->clearNewStatus();
    }
    return ids;
}

std::vector<Bytes> chunked(const Bytes& stream, std::size_t size)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size)
        chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + size)));
    return chunks;
}

class Receive : public ::testing::Test {
protected:
    Receive() { rig.startWith({"KC-5120 line"}); }
    std::vector<int> deliver(const std::vector<Bytes>& chunks, bool draw = true) { return deliverTo(rig, chunks, draw); }

    LinkRig rig;
};

TEST_F(Receive, FrameSplitInTwoAtEveryPositionIsAccepted)
{
    for (std::size_t split = 1; split < kStatusFrameSize; ++split) {
        const int id = static_cast<int>(split % 200) + 1;
        const Bytes frame = frameFor(id);
        const Bytes head(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(split));
        const Bytes tail(frame.begin() + static_cast<std::ptrdiff_t>(split), frame.end());
        ASSERT_EQ(deliver({head, tail}), std::vector<int>{id}) << "split at " << split;
        ASSERT_EQ(rig.link->statusBlock(), blockFor(id));
        ASSERT_EQ(rig.link->receiver().pendingBytes(), 0u);
    }
}

TEST_F(Receive, FrameSpreadOverUpToTwentyReadsIsAccepted)
{
    std::mt19937 rng(7);
    for (int reads = 1; reads <= 20; ++reads) {
        for (int round = 0; round < 5; ++round) {
            const int id = reads * 10 + round;
            const Bytes frame = frameFor(id);
            // reads - 1 distinct cut points.
            std::vector<std::size_t> cuts;
            while (cuts.size() < static_cast<std::size_t>(reads - 1)) {
                const std::size_t c = 1 + rng() % (kStatusFrameSize - 1);
                if (std::find(cuts.begin(), cuts.end(), c) == cuts.end())
                    cuts.push_back(c);
            }
            std::sort(cuts.begin(), cuts.end());
            cuts.push_back(kStatusFrameSize);
            std::vector<Bytes> chunks;
            std::size_t from = 0;
            for (std::size_t c : cuts) {
                chunks.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(from),
                                    frame.begin() + static_cast<std::ptrdiff_t>(c));
                from = c;
            }
            ASSERT_EQ(chunks.size(), static_cast<std::size_t>(reads));
            // Only the last read completes the frame.
            const auto ids = deliver(chunks);
            ASSERT_EQ(ids, std::vector<int>{id}) << reads << " reads";
            ASSERT_EQ(rig.link->statusBlock(), blockFor(id));
        }
    }
}

TEST_F(Receive, BytesAfterAFrameInTheSameReadAreKeptForTheNext)
{
    const Bytes a = frameFor(1), b = frameFor(2);
    for (std::size_t carried : {1u, 100u, 336u}) {
        const Bytes first = concat({a, Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(carried))});
        const Bytes rest(b.begin() + static_cast<std::ptrdiff_t>(carried), b.end());
        EXPECT_EQ(deliver({first}), std::vector<int>{1});
        EXPECT_EQ(rig.link->receiver().pendingBytes(), carried);
        EXPECT_EQ(deliver({rest}), std::vector<int>{2}) << carried;
        EXPECT_EQ(rig.link->receiver().pendingBytes(), 0u);
    }
}

TEST_F(Receive, GarbageCostsOnlyTheFramesItOverlaps)
{
    const Bytes f1 = frameFor(1), f2 = frameFor(2), f3 = frameFor(3);
    // Frame 2 with garbage spliced into its middle: lost, but its neighbours survive.
    Bytes broken2(f2.begin(), f2.begin() + 150);
    const Bytes g = garbage(40, 4);
    broken2.insert(broken2.end(), g.begin(), g.end());
    broken2.insert(broken2.end(), f2.begin() + 150, f2.end());
    // A frame cut short by garbage.
    const Bytes cut2(f2.begin(), f2.begin() + 200);

    struct Case {
        const char* name;
        Bytes stream;
        std::vector<int> accepted;
    };
    const std::vector<Case> cases{
        {"garbage before", concat({garbage(500, 1), f1, f3}), {1, 3}},
        {"garbage between", concat({f1, garbage(700, 2), f3}), {1, 3}},
        {"garbage inside a frame", concat({f1, broken2, f3}), {1, 3}},
        {"a frame cut short", concat({f1, cut2, f3}), {1, 3}},
        {"lone 0x91 before", concat({Bytes{0x91}, f1, f2}), {1, 2}},
        {"garbage everywhere", concat({garbage(9, 4), f1, garbage(1, 5), f2, garbage(336, 6), f3, garbage(30, 7)}),
         {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // CRC-8 lets one false frame start in 256 through; the data is chosen so that none
        // of these streams holds such a chance hit, which would be a correct acceptance.
        std::size_t validStarts = 0;
        for (std::size_t p = 0; p + kStatusFrameSize <= c.stream.size(); ++p)
            validStarts += c.stream[p] == kStatusFrameType && statusFrameValid(&c.stream[p]);
        ASSERT_EQ(validStarts, c.accepted.size()) << c.name;
        for (std::size_t chunk : {1u, 7u, 64u, 200u, 337u}) {
            LinkRig fresh;
            fresh.startWith({"KC"});
            // Each frame is drawn before the next arrives, as at the controller's rate;
            // a chunk holding two whole frames would meet the throttle.
            const auto ids = deliverTo(fresh, chunked(c.stream, chunk));
            EXPECT_EQ(ids, c.accepted) << c.name << ", chunks of " << chunk;
            EXPECT_LE(fresh.link->receiver().pendingBytes(), kStatusFrameSize - 1);
        }
    }
}

TEST_F(Receive, WrongChecksumIsDroppedAndLightsNothing)
{
    struct Case {
        const char* name;
        std::size_t offset;
    };
    for (const Case& c : {Case{"checksum byte", 336}, Case{"first data byte", 1}, Case{"last data byte", 335},
                          Case{"type byte", 0}}) {
        Bytes bad = frameFor(9);
        bad[c.offset] ^= 0x01;
        const StatusBlock before = rig.link->statusBlock();
        EXPECT_TRUE(deliver(chunked(bad, 50)).empty()) << c.name;
        EXPECT_EQ(rig.link->view().indRxD(), colors::kGrey) << c.name;
        EXPECT_EQ(rig.link->view().indKont3(), colors::kGrey) << c.name;
        EXPECT_FALSE(rig.link->newStatus()) << c.name;
        EXPECT_EQ(rig.link->statusBlock(), before) << c.name;
    }
    // The line is not stuck: a good frame right after is taken.
    EXPECT_EQ(deliver({frameFor(4)}), std::vector<int>{4});
    EXPECT_EQ(rig.link->view().indRxD(), colors::kLime);
    EXPECT_EQ(rig.link->view().indKont3(), colors::kLime);
}

TEST_F(Receive, FrameBeforeTheRedrawIsDroppedUncheckedAndCancelsTheRedraw)
{
    Bytes badSecond = frameFor(2);
    badSecond[336] ^= 0xFF;
    for (const Bytes& second : {frameFor(2), badSecond}) {
        EXPECT_EQ(deliver({frameFor(1)}, /*draw=*/false), std::vector<int>{1});
        EXPECT_TRUE(rig.link->newStatus());
        // Not drawn yet: the next whole frame, good or bad, is consumed without a check.
        EXPECT_TRUE(deliver(chunked(second, 100), false).empty());
        EXPECT_FALSE(rig.link->newStatus());
        EXPECT_EQ(rig.link->statusBlock(), blockFor(1));
        EXPECT_EQ(rig.link->receiver().pendingBytes(), 0u);
        // The frame after it is checked normally.
        EXPECT_EQ(deliver({frameFor(3)}, false), std::vector<int>{3});
        rig.link->clearNewStatus();
    }
    // Two whole frames in one read before any redraw: the second is the throttled one.
    EXPECT_EQ(deliver({concat({frameFor(5), frameFor(6)})}, false), std::vector<int>{5});
    EXPECT_FALSE(rig.link->newStatus());
    EXPECT_EQ(rig.link->statusBlock(), blockFor(5));
}

class Exchange : public Receive {
protected:
    // Sends one command frame so that an acknowledgement is outstanding.
    void sendOne(int index, std::uint8_t value)
    {
        rig.link->image().write(index, value);
        rig.link->exchangeTick();
        ASSERT_TRUE(rig.link->awaitingAck());
    }
};

TEST_F(Exchange, AcknowledgementClearsTheAwaitingFlag)
{
    sendOne(12, 4);
    const std::size_t writes = rig.controllerWrites().size();
    deliver({Bytes{kAckFrameType, 0x00, 0x55}});
    EXPECT_FALSE(rig.link->awaitingAck());
    EXPECT_EQ(rig.link->view().indKont5(), colors::kLime);
    EXPECT_EQ(rig.controllerWrites().size(), writes);
    rig.scheduler.advance(80);
    EXPECT_EQ(rig.link->view().indKont5(), colors::kGrey);
    // Timer3 keeps running: it is never stopped once started.
    EXPECT_TRUE(rig.scheduler.timer(timers::Timer3).enabled());
}

TEST_F(Exchange, AnyOtherReceptionWhileAwaitingRepeatsTheFrameAndIsDiscarded)
{
    sendOne(100, 9);
    const Bytes sent = rig.controllerWrites().back();
    ASSERT_EQ(sent, (Bytes{100, 9, crc8(sent.data(), 2)}));
    rig.scheduler.advance(100); // lamps back to grey
    const auto accepted = rig.link->receiver().acceptedFrames();

    deliver({frameFor(7)});
    EXPECT_EQ(rig.controllerWrites().size(), 2u);
    EXPECT_EQ(rig.controllerWrites().back(), sent);
    EXPECT_EQ(rig.link->view().indTxD(), colors::kLime);
    EXPECT_EQ(rig.link->view().indKont6(), colors::kLime);
    EXPECT_TRUE(rig.link->awaitingAck());
    EXPECT_EQ(rig.link->receiver().acceptedFrames(), accepted);
    EXPECT_NE(rig.link->statusBlock(), blockFor(7));
    EXPECT_EQ(rig.link->receiver().pendingBytes(), 0u);
    // No limit: every reception repeats once more.
    deliver({Bytes{0x01}, Bytes{0x91, 0x92}});
    EXPECT_EQ(rig.controllerWrites().size(), 4u);
    rig.scheduler.advance(50);
    EXPECT_EQ(rig.link->view().indTxD(), colors::kGrey);
    EXPECT_FALSE(rig.scheduler.timer(timers::Timer_clear_ind_txd).enabled());
    // The acknowledgement ends it; the next status frame counts again.
    deliver({Bytes{kAckFrameType}});
    EXPECT_EQ(deliver({frameFor(8)}), std::vector<int>{8});
}

TEST_F(Exchange, AcknowledgementByteWhileNotAwaitingIsJustStreamBytes)
{
    ASSERT_FALSE(rig.link->awaitingAck());
    const Bytes f = frameFor(3);
    EXPECT_EQ(deliver({concat({Bytes{kAckFrameType, 0x10}, Bytes(f.begin(), f.begin() + 200)}),
                       Bytes(f.begin() + 200, f.end())}),
              std::vector<int>{3});
    EXPECT_TRUE(rig.controllerWrites().empty());
}

TEST_F(Receive, SilenceAfterThreePointOneSecondsThenRecoveryResendsTheImage)
{
    // The controller has been told entries 5 and 100.
    CommandImage& image = rig.link->image();
    image.write(5, 0x21);
    image.write(100, 9);
    for (int i = 0; i < 2; ++i) {
        rig.link->exchangeTick();
        deliver({Bytes{kAckFrameType}});
    }
    ASSERT_FALSE(image.firstChanged());
    ASSERT_EQ(rig.controllerWrites().size(), 2u);

    deliver({frameFor(1)});
    const std::int64_t acceptedAt = rig.scheduler.now();
    rig.scheduler.advance(100); // Timer_clear_ind_rxd: lamp grey, silence check restarted
    EXPECT_EQ(rig.link->view().indRxD(), colors::kGrey);
    rig.scheduler.advance(acceptedAt + 3099 - rig.scheduler.now());
    EXPECT_TRUE(rig.link->view().label590().text.empty());
    rig.scheduler.advance(1);
    EXPECT_EQ(rig.link->view().label590().text, "Отсутствует обмен с системой ZB!");
    EXPECT_EQ(rig.link->view().indRxD(), colors::kRed);
    EXPECT_EQ(rig.link->statusBlock(), StatusBlock{});
    EXPECT_TRUE(rig.link->newStatus());

    // Undrawn silence: later checks change nothing; the overview draws, then the line is back.
    rig.scheduler.advance(3000);
    rig.link->clearNewStatus();
    EXPECT_EQ(deliver({frameFor(2)}), std::vector<int>{2});
    EXPECT_TRUE(rig.link->view().label590().text.empty());
    EXPECT_EQ(rig.link->view().indRxD(), colors::kLime);
    EXPECT_FALSE(rig.scheduler.timer(timers::Timer_clear_in_buffer).enabled());
    // Every non-zero entry goes out again, one per tick.
    rig.link->exchangeTick();
    deliver({Bytes{kAckFrameType}});
    rig.link->exchangeTick();
    const auto& writes = rig.controllerWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[2][0], 5);
    EXPECT_EQ(writes[3][0], 100);
}

TEST_F(Receive, LampTimersTurnTheirLampsGrey)
{
    deliver({frameFor(1)});
    EXPECT_EQ(rig.link->view().indKont3(), colors::kLime);
    rig.scheduler.advance(80);
    EXPECT_EQ(rig.link->view().indKont3(), colors::kGrey);
    EXPECT_TRUE(rig.scheduler.timer(timers::Timer2).enabled());
    EXPECT_EQ(rig.link->view().indRxD(), colors::kLime);
    rig.scheduler.advance(20);
    EXPECT_EQ(rig.link->view().indRxD(), colors::kGrey);
    EXPECT_FALSE(rig.scheduler.timer(timers::Timer_clear_ind_rxd).enabled());
    EXPECT_TRUE(rig.scheduler.timer(timers::Timer_clear_in_buffer).enabled());
}

TEST_F(Receive, FailedStatusQueryReadsNothing)
{
    rig.driver.queryStatus = adapter_status::kIoError;
    rig.driver.queue(rig.controller(), frameFor(1));
    rig.scheduler.advance(50);
    EXPECT_EQ(rig.driver.queued(rig.controller()), 1u);
    EXPECT_EQ(rig.link->receiver().acceptedFrames(), 0u);
}

} // namespace
} // namespace darvent
