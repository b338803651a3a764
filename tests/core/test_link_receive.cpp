// The receive path of the controller link: frames cut from an uneven byte stream at the
// boundaries the line shows, garbage, checksums, the new-status throttle, acknowledgements
// and repeats, silence and recovery.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "core/protocol/crc8.h"
#include "core/protocol/frames.h"
#include "support/link_rig.h"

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

// One chunk per poll; an empty chunk is a poll that finds the line idle. After each poll
// the overview "draws" (new-status cleared) unless told otherwise. Returns the ids of the
// blocks accepted, in order.
std::vector<int> deliverTo(LinkRig& rig, const std::vector<Bytes>& chunks, bool draw = true)
{
    std::vector<int> ids;
    for (const auto& chunk : chunks) {
        const auto before = rig.link->receiver().acceptedFrames();
        if (!chunk.empty())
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

const Bytes kIdle{};

std::vector<Bytes> chunked(const Bytes& stream, std::size_t size)
{
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size)
        chunks.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + size)));
    return chunks;
}

// Bursts as the controller sends them: each cut into chunks of the given size, one read
// each, with an idle poll after every burst.
std::vector<Bytes> bursts(const std::vector<Bytes>& parts, std::size_t size)
{
    std::vector<Bytes> chunks;
    for (const Bytes& part : parts) {
        for (Bytes& chunk : chunked(part, size))
            chunks.push_back(std::move(chunk));
        chunks.push_back(kIdle);
    }
    return chunks;
}

class Receive : public ::testing::Test {
protected:
    Receive() { rig.startWith({"KC-5120 line"}); }
    std::vector<int> deliver(const std::vector<Bytes>& chunks, bool draw = true)
    {
        return deliverTo(rig, chunks, draw);
    }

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
            // Only the last read completes the frame. A pause in the line between reads
            // does not cut it.
            ASSERT_EQ(deliver(chunks), std::vector<int>{id}) << reads << " reads";
            ASSERT_EQ(rig.link->statusBlock(), blockFor(id));
            std::vector<Bytes> withGaps;
            for (const Bytes& chunk : chunks) {
                withGaps.push_back(chunk);
                for (unsigned gap = rng() % 3; gap > 0; --gap)
                    withGaps.push_back(kIdle);
            }
            ASSERT_EQ(deliver(withGaps), std::vector<int>{id}) << reads << " reads with gaps";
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

// The controller sends each frame as a burst with idle time around it. Garbage costs the
// frames of its own burst; a frame cut short costs nothing of the next burst, even though
// the pause before it does not end the cut-short frame.
TEST_F(Receive, GarbageCostsOnlyTheFramesOfItsBurst)
{
    const Bytes f1 = frameFor(1), f2 = frameFor(2), f3 = frameFor(3);
    // Frame 2 with garbage spliced into its middle.
    Bytes broken2(f2.begin(), f2.begin() + 150);
    const Bytes g = garbage(40, 4);
    broken2.insert(broken2.end(), g.begin(), g.end());
    broken2.insert(broken2.end(), f2.begin() + 150, f2.end());
    // A frame cut short.
    const Bytes cut2(f2.begin(), f2.begin() + 200);

    struct Case {
        const char* name;
        std::vector<Bytes> bursts;
        std::vector<int> accepted;
        std::size_t frames; // whole frames in the stream
    };
    const std::vector<Case> cases{
        {"garbage before", {garbage(500, 1), f1, f3}, {1, 3}, 2},
        {"garbage between", {f1, garbage(700, 2), f3}, {1, 3}, 2},
        {"garbage inside a frame", {f1, broken2, f3}, {1, 3}, 2},
        {"a frame cut short", {f1, cut2, f3}, {1, 3}, 2},
        {"lone 0x91 before", {Bytes{0x91}, f1, f2}, {1, 2}, 2},
        {"garbage everywhere",
         {garbage(9, 4), f1, garbage(1, 5), f2, garbage(336, 6), f3, garbage(30, 7)},
         {1, 2, 3},
         3},
        {"garbage in front of a frame in its burst", {concat({garbage(9, 4), f1}), f2}, {2}, 2},
        {"garbage behind a frame in its burst", {concat({f1, garbage(30, 9)}), f2}, {1, 2}, 2},
    };
    for (const auto& c : cases) {
        // CRC-8 lets one false frame start in 256 through; the data is chosen so that none
        // of these streams holds such a chance hit anywhere.
        Bytes stream;
        for (const Bytes& b : c.bursts)
            stream.insert(stream.end(), b.begin(), b.end());
        std::size_t validStarts = 0;
        for (std::size_t p = 0; p + kStatusFrameSize <= stream.size(); ++p)
            validStarts += stream[p] == kStatusFrameType && statusFrameValid(&stream[p]);
        ASSERT_EQ(validStarts, c.frames) << c.name;
        for (std::size_t chunk : {1u, 7u, 64u, 200u, 337u}) {
            LinkRig fresh;
            fresh.startWith({"KC"});
            // Each frame is drawn before the next arrives, as at the controller's rate;
            // a chunk holding two whole frames would meet the throttle.
            const auto ids = deliverTo(fresh, bursts(c.bursts, chunk));
            EXPECT_EQ(ids, c.accepted) << c.name << ", chunks of " << chunk;
            EXPECT_LE(fresh.link->receiver().pendingBytes(), kStatusFrameSize - 1);
        }
    }
}

// A 0x91 inside a status block followed by bytes whose CRC-8 happens to hold (one chance
// in 256) looks like a frame. After a reception that could not be framed, the receiver
// must wait for a pause in the line rather than take the next 0x91 as a frame start.
TEST_F(Receive, InnerFrameTypeByteWithAMatchingChecksumIsNoFrameStart)
{
    // The frame whose tail arrives unframed holds 0x91 at frame offset kInner. Two block
    // bytes of the frame after it are chosen so that the 337 bytes from that inner 0x91 on,
    // which run into the next frame, carry a valid CRC-8: the false frame that a search for
    // the next 0x91 would take. (Bytes of the cut frame itself cannot be chosen for this:
    // its own CRC-8 byte, which the false frame spans, cancels any change to them.)
    constexpr std::size_t kInner = 250;
    StatusBlock cutBlock = blockFor(41);
    cutBlock[kInner - 1] = kStatusFrameType;
    const Bytes cut = makeStatusFrame(cutBlock);
    StatusBlock nextBlock = blockFor(42);
    Bytes next;
    bool crafted = false;
    for (int v = 0; v < 256 && !crafted; ++v) {
        for (int w = 0; w < 256 && !crafted; ++w) {
            nextBlock[100] = static_cast<std::uint8_t>(v);
            nextBlock[101] = static_cast<std::uint8_t>(w);
            next = makeStatusFrame(nextBlock);
            const Bytes falseFrame =
                concat({Bytes(cut.begin() + kInner, cut.end()), Bytes(next.begin(), next.begin() + kInner)});
            crafted = statusFrameValid(falseFrame.data());
        }
    }
    ASSERT_TRUE(crafted);
    // The head of that frame reaches the receiver in a way that cannot be framed; its tail
    // follows in the same burst.
    const Bytes head(cut.begin(), cut.begin() + kInner);
    const Bytes headWithoutStart(head.begin() + 1, head.end());
    const Bytes tail(cut.begin() + kInner, cut.end());
    Bytes badFrame = frameFor(40);
    badFrame[5] ^= 0x40;

    struct Case {
        const char* name;
        std::function<void(LinkRig&)> lead;
    };
    const std::vector<Case> cases{
        {"head dropped with the acknowledgement it followed",
         [&](LinkRig& r) {
             r.link->image().write(33, 1);
             r.link->exchangeTick();
             ASSERT_TRUE(r.link->awaitingAck());
             deliverTo(r, {concat({Bytes{kAckFrameType, 0x00, 0x5A}, head})});
             ASSERT_FALSE(r.link->awaitingAck());
         }},
        {"head that lost its first byte, behind garbage",
         [&](LinkRig& r) {
             deliverTo(r, {kIdle, concat({Bytes{0x17, 0x00}, headWithoutStart})});
         }},
        {"head that lost its first byte, behind a frame whose checksum failed",
         [&](LinkRig& r) {
             deliverTo(r, {kIdle, concat({badFrame, headWithoutStart})});
         }},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1u, 13u, 200u}) {
            LinkRig fresh;
            fresh.startWith({"KC"});
            c.lead(fresh);
            // The tail trickles in; the line pauses; the next frame comes as its own burst.
            std::vector<Bytes> chunks = chunked(tail, chunk);
            chunks.push_back(kIdle);
            for (Bytes& part : chunked(next, chunk))
                chunks.push_back(std::move(part));
            EXPECT_EQ(deliverTo(fresh, chunks), std::vector<int>{42}) << c.name << ", chunks of " << chunk;
            EXPECT_EQ(fresh.link->statusBlock(), nextBlock) << c.name;
            EXPECT_EQ(fresh.link->receiver().acceptedFrames(), 1u) << c.name;
        }
    }
}

TEST_F(Receive, WrongChecksumIsDroppedAndLightsNothing)
{
    struct Case {
        const char* name;
        std::size_t offset;
    };
    for (const Case& c :
         {Case{"checksum byte", 336}, Case{"first data byte", 1}, Case{"last data byte", 335}, Case{"type byte", 0}}) {
        Bytes bad = frameFor(9);
        bad[c.offset] ^= 0x01;
        const StatusBlock before = rig.link->statusBlock();
        EXPECT_TRUE(deliver(bursts({bad}, 50)).empty()) << c.name;
        EXPECT_EQ(rig.link->view().receiveLamp(), colors::kGrey) << c.name;
        EXPECT_EQ(rig.link->view().frameAcceptedLamp(), colors::kGrey) << c.name;
        EXPECT_FALSE(rig.link->newStatus()) << c.name;
        EXPECT_EQ(rig.link->statusBlock(), before) << c.name;
    }
    // The line is not stuck: a good frame in the next burst is taken.
    EXPECT_EQ(deliver({frameFor(4)}), std::vector<int>{4});
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kLime);
    EXPECT_EQ(rig.link->view().frameAcceptedLamp(), colors::kLime);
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
    EXPECT_EQ(rig.link->view().acknowledgedLamp(), colors::kLime);
    EXPECT_EQ(rig.controllerWrites().size(), writes);
    rig.scheduler.advance(80);
    EXPECT_EQ(rig.link->view().acknowledgedLamp(), colors::kGrey);
    // Timer3 keeps running: it is never stopped once started.
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::AcknowledgedLampOff).enabled());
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
    EXPECT_EQ(rig.link->view().transmitLamp(), colors::kLime);
    EXPECT_EQ(rig.link->view().repeatLamp(), colors::kLime);
    EXPECT_TRUE(rig.link->awaitingAck());
    EXPECT_EQ(rig.link->receiver().acceptedFrames(), accepted);
    EXPECT_NE(rig.link->statusBlock(), blockFor(7));
    EXPECT_EQ(rig.link->receiver().pendingBytes(), 0u);
    // No limit: every reception repeats once more.
    deliver({Bytes{0x01}, Bytes{0x91, 0x92}});
    EXPECT_EQ(rig.controllerWrites().size(), 4u);
    rig.scheduler.advance(50);
    EXPECT_EQ(rig.link->view().transmitLamp(), colors::kGrey);
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::TxdLampOff).enabled());
    // The acknowledgement ends it; the next status frame, after the line has paused,
    // counts again.
    deliver({Bytes{kAckFrameType}});
    EXPECT_EQ(deliver({kIdle, frameFor(8)}), std::vector<int>{8});
}

// An acknowledgement read whole on its own ends where the next piece of the line begins, so
// a status frame right behind it is taken even without a pause in between. A reception
// that only starts like one still makes the line wait for a pause.
TEST_F(Exchange, FrameRightBehindAnAcknowledgementReadOnItsOwnIsAccepted)
{
    const auto ackFor = [](std::uint8_t index) {
        const CommandFrame ack = makeCommandFrame(kAckFrameType, index);
        return Bytes(ack.begin(), ack.end());
    };
    sendOne(12, 4);
    EXPECT_EQ(deliver({ackFor(12), frameFor(5)}), std::vector<int>{5});
    EXPECT_FALSE(rig.link->awaitingAck());
    sendOne(13, 1);
    std::vector<Bytes> trickled{ackFor(13)};
    for (Bytes& part : chunked(frameFor(6), 60))
        trickled.push_back(std::move(part));
    EXPECT_EQ(deliver(trickled), std::vector<int>{6});

    Bytes badChecksum = ackFor(14);
    badChecksum[2] ^= 0x01;
    const std::vector<Bytes> notAlone{Bytes{kAckFrameType}, badChecksum, concat({ackFor(14), Bytes{0x17}})};
    std::uint8_t value = 1;
    for (const Bytes& reception : notAlone) {
        sendOne(14, ++value);
        EXPECT_TRUE(deliver({reception, frameFor(7)}).empty());
        EXPECT_FALSE(rig.link->awaitingAck());
        EXPECT_EQ(deliver({kIdle, frameFor(8)}), std::vector<int>{8});
    }
}

TEST_F(Exchange, AcknowledgementByteWhileNotAwaitingIsNoAcknowledgement)
{
    ASSERT_FALSE(rig.link->awaitingAck());
    const Bytes f = frameFor(3);
    // A burst starting with 0x92 is not a status frame; the frame in the next burst is.
    EXPECT_EQ(deliver({concat({Bytes{kAckFrameType, 0x10}, Bytes(f.begin(), f.begin() + 200)}), kIdle,
                       Bytes(f.begin(), f.begin() + 200), Bytes(f.begin() + 200, f.end())}),
              std::vector<int>{3});
    EXPECT_TRUE(rig.controllerWrites().empty());
    EXPECT_EQ(rig.link->view().acknowledgedLamp(), colors::kGrey);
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

    deliver({kIdle, frameFor(1)});
    const std::int64_t acceptedAt = rig.scheduler.now();
    rig.scheduler.advance(100); // Timer_clear_ind_rxd: lamp grey, silence check restarted
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kGrey);
    rig.scheduler.advance(acceptedAt + 3099 - rig.scheduler.now());
    EXPECT_TRUE(rig.link->view().silenceText().text.empty());
    rig.scheduler.advance(1);
    EXPECT_EQ(rig.link->view().silenceText().text, "Отсутствует обмен с системой ZB!");
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kRed);
    EXPECT_EQ(rig.link->statusBlock(), StatusBlock{});
    EXPECT_TRUE(rig.link->newStatus());

    // Undrawn silence: later checks change nothing; the overview draws, then the line is back.
    rig.scheduler.advance(3000);
    rig.link->clearNewStatus();
    EXPECT_EQ(deliver({frameFor(2)}), std::vector<int>{2});
    EXPECT_TRUE(rig.link->view().silenceText().text.empty());
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kLime);
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::SilenceCheck).enabled());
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
    EXPECT_EQ(rig.link->view().frameAcceptedLamp(), colors::kLime);
    rig.scheduler.advance(80);
    EXPECT_EQ(rig.link->view().frameAcceptedLamp(), colors::kGrey);
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::StatusAcceptedLampOff).enabled());
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kLime);
    rig.scheduler.advance(20);
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kGrey);
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::RxdLampOff).enabled());
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::SilenceCheck).enabled());
}

// The adapter is pulled out while a frame is coming in, or while the line cannot be framed,
// and plugged back. Nothing the old adapter left continues on the new one: the first frame
// after the opening is accepted, also when it is waiting there before the first poll.
TEST_F(Receive, FirstFrameAfterTheAdapterOpensAgainIsAccepted)
{
    const Bytes cut = frameFor(9);
    struct Case {
        const char* name;
        std::vector<Bytes> beforeUnplug;
    };
    const std::vector<Case> cases{
        {"half a frame read", {kIdle, Bytes(cut.begin(), cut.begin() + 150)}},
        {"a reception that could not be framed", {kIdle, Bytes{0x17, 0x00, 0x33}}},
        {"nothing unusual", {kIdle, cut}},
    };
    for (const auto& c : cases) {
        LinkRig r;
        r.startWith({"KC"});
        deliverTo(r, c.beforeUnplug);
        // Pulled out and plugged back between two polls; the reopening, 300 ms later,
        // falls between polls too.
        r.scheduler.advance(5);
        r.driver.adapters.clear();
        r.link->onDevicesChanged();
        r.driver.adapters.push_back({"KC"});
        r.link->onDevicesChanged();
        r.scheduler.advance(300);
        ASSERT_TRUE(r.link->controllerOpen()) << c.name;
        r.driver.queue(r.controller(), concat({frameFor(21), Bytes(cut.begin(), cut.begin() + 20)}));
        EXPECT_EQ(deliverTo(r, {kIdle}), std::vector<int>{21}) << c.name;
        EXPECT_EQ(r.link->receiver().pendingBytes(), 20u) << c.name;
    }
}

TEST_F(Receive, FailedReadTakesNothing)
{
    rig.driver.readError = LineError::Other;
    rig.driver.queue(rig.controller(), frameFor(1));
    rig.scheduler.advance(50);
    EXPECT_EQ(rig.driver.queued(rig.controller()), 1u);
    EXPECT_EQ(rig.link->receiver().acceptedFrames(), 0u);
}

} // namespace
} // namespace darvent
