// The simulated controller in virtual time: status frames on the wire, command frames in,
// acknowledgements out, and what the commands do to the installation.
#include "core/protocol/crc8.h"
#include "platform/sim/controller_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One read from the adapter with the time it was made. Keeping the reads apart lets the tests
// check pauses and piece sizes, which the joined stream no longer shows.
struct Chunk {
    std::int64_t timeMs;
    Bytes bytes;
};

Bytes commandFrame(std::uint8_t index, std::uint8_t value)
{
    Bytes frame{index, value, 0};
    frame[2] = crc8(frame.data(), 2);
    return frame;
}

// The acknowledgement repeats the index but not the value; its CRC-8 covers the marker and the
// index.
Bytes ackFor(std::uint8_t index)
{
    Bytes ack{0x92, index, 0};
    ack[2] = crc8(ack.data(), 2);
    return ack;
}

// Positions of every 337-byte run that starts with 0x91 and carries a correct CRC-8.
std::vector<std::size_t> findFrames(const Bytes& stream)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i + ControllerModel::kStatusFrameSize <= stream.size(); ++i) {
        if (stream[i] == 0x91 && crc8(&stream[i], 336) == stream[i + 336]) {
            found.push_back(i);
            // Together with the loop's own step this jumps to the byte after the frame, so frames
            // do not overlap and a 0x91 inside a found frame is not tried as a start.
            i += ControllerModel::kStatusFrameSize - 1;
        }
    }
    return found;
}

class ControllerModelTest : public ::testing::Test {
protected:
    // Reads the adapter every millisecond, the way a fast poller would, and keeps each read.
    std::vector<Chunk> runFor(std::int64_t ms)
    {
        std::vector<Chunk> chunks;
        // The end is fixed before the loop and the clock moves before each read, so runFor(5) at
        // 200 reads at 201 to 205 and leaves the clock at 205.
        for (std::int64_t end = now + ms; now < end;) {
            ++now;
            model.advance(now);
            // Empty reads leave no chunk, so each chunk holds at least one byte; code that looks
            // at the first byte of a chunk relies on that.
            if (model.pendingOutput() > 0) {
                Chunk c{now, Bytes(model.pendingOutput())};
                model.readOutput(c.bytes.data(), c.bytes.size());
                chunks.push_back(std::move(c));
            }
        }
        return chunks;
    }

    static Bytes joined(const std::vector<Chunk>& chunks)
    {
        Bytes all;
        for (const Chunk& c : chunks)
            all.insert(all.end(), c.bytes.begin(), c.bytes.end());
        return all;
    }

    // Hands over the bytes at the current time without moving the clock. An acknowledgement shows
    // up only once runFor has advanced it.
    void send(const Bytes& bytes) { model.receive(bytes.data(), bytes.size(), now); }
    void sendCommands(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> commands)
    {
        for (const auto& [index, value] : commands) {
            send(commandFrame(index, value));
            runFor(5);
        }
    }

    ControllerModel model{7};
    std::int64_t now = 10'000;
};

TEST_F(ControllerModelTest, SendsAStatusFrameEveryHalfSecondWithCorrectCrc)
{
    const auto chunks = runFor(3000);
    // Time at which the last byte of each frame was read.
    std::vector<std::int64_t> endTimes;
    std::size_t offset = 0;
    std::size_t chunkIndex = 0;
    const Bytes stream = joined(chunks);
    for (std::size_t start : findFrames(stream)) {
        const std::size_t last = start + ControllerModel::kStatusFrameSize - 1;
        // Here offset is the stream position where the current chunk begins. Chunks are passed
        // over until the one holding the frame's last byte is reached. Frames come in ascending
        // order, so the walk need not start over.
        while (offset + chunks[chunkIndex].bytes.size() <= last)
            offset += chunks[chunkIndex++].bytes.size();
        endTimes.push_back(chunks[chunkIndex].timeMs);
    }
    // Half a second between frames makes six in 3000 ms.
    ASSERT_EQ(endTimes.size(), 6u);
    EXPECT_EQ(stream.size(), 6 * ControllerModel::kStatusFrameSize) << "nothing but frames on a quiet line";
    for (std::size_t i = 1; i < endTimes.size(); ++i) {
        // The 20 ms either way allow for the uneven delivery of the pieces, since this measures
        // when the last byte was read and not when it was sent.
        EXPECT_GE(endTimes[i] - endTimes[i - 1], 480);
        EXPECT_LE(endTimes[i] - endTimes[i - 1], 520);
    }
    EXPECT_EQ(model.statusFramesSent(), 6u);
}

// A controller whose clock runs slow sends its frames further apart, also after a pause.
TEST_F(ControllerModelTest, FramesFollowTheControllersOwnClock)
{
    model.setFramePeriodUs(520'000);
    runFor(10'000);
    EXPECT_EQ(model.statusFramesSent(), 20u); // at 0, 520, ... 9880 ms
    // A minute passes in a single step, as if the program had been held up, so more than a hundred
    // frame times go by unserved.
    now += 60'000;
    model.advance(now);
    const auto chunks = runFor(3000);
    std::vector<std::int64_t> starts;
    std::size_t offset = 0;
    std::size_t chunkIndex = 0;
    for (std::size_t start : findFrames(joined(chunks))) {
        // The same walk as in the test before, but stopping at the chunk that holds the first byte
        // of the frame.
        while (offset + chunks[chunkIndex].bytes.size() <= start)
            offset += chunks[chunkIndex++].bytes.size();
        starts.push_back(chunks[chunkIndex].timeMs);
    }
    // The frame due during the pause goes out at once; from there the period holds.
    ASSERT_GE(starts.size(), 5u);
    // Starts at 2 because the overdue frame is number 0 and went out late; its distance to the
    // next frame need not be a whole period.
    for (std::size_t i = 2; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 520 - 16);
        EXPECT_LE(starts[i] - starts[i - 1], 520 + 16);
    }
}

TEST_F(ControllerModelTest, FrameCarriesTheInstallationInItsLayout)
{
    model.setBatteryFault(3, true);
    model.setDisplayCode(3, 0x22);
    model.setLineFault(3, 0x05);
    model.setZoneState(3, 0x81);
    model.setBlockPresent(10, false);
    model.setBlockPresent(40, true);
    model.setBlockGroup(40, 15);
    model.setContactGroup(2, true);
    model.setContactGroup(12, true);
    model.setDkContact(4, 1, true);
    model.setDkContact(4, 3, true);
    model.setDkContact(5, 8, true); // another console: must not show
    model.selectConsole(4);
    model.setConsoleFault(2, true);
    model.setConsolePresent(5, true);

    const Bytes stream = joined(runFor(600));
    const auto frames = findFrames(stream);
    ASSERT_FALSE(frames.empty());
    // Skips the 0x91 marker, so the offsets below count from the first block record. Block n has
    // five bytes at 5 * (n - 1), which puts block 3 at 10 and block 40 at 195.
    const std::uint8_t* block = &stream[frames.front() + 1];

    // The record holds number, group, display code, zones and line fault. The battery fault shares
    // the group byte as 0x10, so group 2 with a fault reads 0x12.
    const std::uint8_t block3[5] = {3, 0x12, 0x22, 0x81, 0x05}; // group 2 with battery fault
    EXPECT_EQ(Bytes(block + 10, block + 15), Bytes(block3, block3 + 5));
    EXPECT_EQ(block[5 * 7], 8);        // block 8 present, echoes its number
    EXPECT_EQ(block[5 * 7 + 1], 0x04); // group 4, battery fine
    EXPECT_EQ(Bytes(block + 45, block + 50), Bytes(5, 0)) << "absent block 10 leaves its record empty";
    EXPECT_EQ(block[5 * 39], 40);
    EXPECT_EQ(block[5 * 39 + 1], 0x0F);
    // The byte for groups 9 to 16 comes before the one for groups 1 to 8.
    EXPECT_EQ(block[322], 0x08); // group 12 = bit 3 of groups 9 ... 16
    EXPECT_EQ(block[323], 0x02); // group 2
    // Contacts are bits counted from 1, so 1 and 3 give 0x01 + 0x04. Only the selected console
    // appears, which is why contact 8 of console 5 is missing.
    EXPECT_EQ(block[325], 0x05); // console 4: contacts 1 and 3
    // One byte for each console: 0 absent, 1 present, 2 faulty. Console 1 is there from the start,
    // the others as set above. These nine bytes end at 335, right before the CRC.
    const std::uint8_t consoles[9] = {1, 2, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(block + 326, block + 335), Bytes(consoles, consoles + 9));
}

TEST_F(ControllerModelTest, FramesArriveInSeveralPiecesNoFasterThanTheLine)
{
    const auto chunks = runFor(2100);
    ASSERT_FALSE(chunks.empty());
    // Within any interval the line carries at most 5.76 bytes per millisecond; a read may
    // hold up to one more millisecond of bytes than the time since the previous read.
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        // For two reads 10 ms apart this allows 5.76 * 11 + 1 = 64.36, so at most 64 bytes.
        const double allowed = 5.76 * static_cast<double>(chunks[i].timeMs - chunks[i - 1].timeMs + 1) + 1;
        EXPECT_LE(static_cast<double>(chunks[i].bytes.size()), allowed) << "read " << i;
    }
    // Each frame takes its 58.5 ms of line time (the first piece had to cross the line before
    // it was read) and comes in uneven pieces.
    std::size_t frameBytes = 0;
    std::vector<Chunk> pieces;
    int frames = 0;
    for (const Chunk& c : chunks) {
        pieces.push_back(c);
        frameBytes += c.bytes.size();
        // The pieces must add up to exactly 337. One that also held bytes of the next frame would
        // step over this value and stop at the assertion below.
        if (frameBytes == ControllerModel::kStatusFrameSize) {
            ++frames;
            EXPECT_GE(pieces.size(), 3u);
            // A first piece of 60 bytes, for example, had already spent 60 / 5.76 = 10 whole ms on
            // the line before it was read. Adding that to the time between first and last piece
            // gives the frame's full duration.
            const auto firstPieceMs = static_cast<std::int64_t>(pieces.front().bytes.size() / 5.76);
            EXPECT_GE(pieces.back().timeMs - pieces.front().timeMs + firstPieceMs, 57);
            // One piece that differs in size from the first is enough.
            bool uneven = false;
            for (const Chunk& p : pieces)
                uneven = uneven || p.bytes.size() != pieces.front().bytes.size();
            EXPECT_TRUE(uneven);
            pieces.clear();
            frameBytes = 0;
        }
        ASSERT_LE(frameBytes, ControllerModel::kStatusFrameSize);
    }
    // Frames start at about 0, 500, 1000, 1500 and 2000 ms; the last 100 ms leave room for the
    // fifth to finish.
    EXPECT_EQ(frames, 5);
}

TEST_F(ControllerModelTest, AcknowledgesAtOnceOnAnIdleLineAsAReadOfItsOwn)
{
    runFor(200); // the first frame has passed, the line is quiet
    send(commandFrame(1, 0x0F));
    const auto chunks = runFor(5);
    // A single chunk means that the three bytes were neither split nor joined with anything else.
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].bytes, ackFor(1));
    // The run has moved the clock by 5 ms, so now - 5 is the moment the command was sent.
    EXPECT_LE(chunks[0].timeMs - (now - 5), 3);
    EXPECT_EQ(model.block(1).zoneState, 0x0F);
}

TEST_F(ControllerModelTest, AcknowledgementDuringAFrameFollowsTheWholeFrame)
{
    // A whole frame takes about 58.5 ms, so the command below arrives while the frame is still on
    // its way out.
    const auto before = runFor(20); // part of the first frame is out
    ASSERT_FALSE(before.empty());
    const std::int64_t sentAt = now;
    send(commandFrame(96, 90));
    const auto after = runFor(150);

    Bytes stream = joined(before);
    const Bytes rest = joined(after);
    stream.insert(stream.end(), rest.begin(), rest.end());
    ASSERT_EQ(findFrames(stream), std::vector<std::size_t>{0}) << "the frame is not broken by the acknowledgement";
    // One frame of 337 bytes and one acknowledgement of 3 make up the whole stream, so nothing was
    // lost or doubled.
    ASSERT_EQ(stream.size(), ControllerModel::kStatusFrameSize + 3);

    // The acknowledgement is read alone, and the frame's last piece came before it.
    const auto ackRead = std::find_if(after.begin(), after.end(), [](const Chunk& c) { return c.bytes[0] == 0x92; });
    ASSERT_NE(ackRead, after.end());
    EXPECT_EQ(ackRead->bytes, ackFor(96));
    // In the worst case the acknowledgement waits for the rest of the frame, at most about 60 ms,
    // with 16 ms more for delivery.
    EXPECT_LE(ackRead->timeMs - sentAt, 60 + 16);
    // The pause after the frame's last piece is what keeps the acknowledgement in a read of its
    // own.
    EXPECT_GE(ackRead->timeMs - std::prev(ackRead)->timeMs, 10);
}

TEST_F(ControllerModelTest, AcknowledgementOutrunsTheNextFrame)
{
    // The command arrives just before the frame. The acknowledgement must still go first, and the
    // frame has to wait so that the two do not share a read.
    runFor(499); // the next frame is due in 1 ms
    send(commandFrame(95, 1));
    const auto chunks = runFor(100);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().bytes, ackFor(95));
    EXPECT_GE(chunks[1].timeMs - chunks[0].timeMs, 10) << "the frame starts in a later read";
}

struct InputCase {
    const char* name;
    std::vector<std::pair<std::int64_t, Bytes>> writes; // delay before each write, bytes
    // Also gives the number of acknowledgements expected, since each valid frame is answered once.
    std::uint32_t validCommands;
    std::uint8_t zone1;
    std::uint8_t zone2;
};

class ControllerInputTest : public ControllerModelTest, public ::testing::WithParamInterface<InputCase> {};

// Flipping bits with a nonzero value always changes the CRC byte, so the result cannot match by
// chance.
Bytes withBadCrc(Bytes frame)
{
    frame[2] ^= 0x5A;
    return frame;
}

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The valid indexes are 1 to 101. After junk or a bad frame the receiver has to find the next good
// one in the same write. Half a frame is completed by a byte 1 ms later but given up after 60 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerInputTest,
    ::testing::Values(
        InputCase{"BadCrcIgnored", {{0, withBadCrc(commandFrame(1, 0x0F))}}, 0, 0, 0},
        InputCase{"IndexZeroIgnored", {{0, commandFrame(0, 0x0F)}}, 0, 0, 0},
        InputCase{"IndexAbove101Ignored", {{0, commandFrame(102, 0x0F)}}, 0, 0, 0},
        InputCase{"JunkBeforeAFrame", {{0, cat(Bytes{0x55, 0x91}, commandFrame(1, 0x0F))}}, 1, 0x0F, 0},
        InputCase{
            "BadFrameThenGoodFrame", {{0, cat(withBadCrc(commandFrame(1, 0x0F)), commandFrame(2, 0x03))}}, 1, 0, 0x03},
        InputCase{"TwoFramesInOneWrite", {{0, cat(commandFrame(1, 0x01), commandFrame(2, 0x02))}}, 2, 0x01, 0x02},
        InputCase{"FrameSplitOverTwoWrites", {{0, Bytes{1, 0x0F}}, {1, Bytes{commandFrame(1, 0x0F)[2]}}}, 1, 0x0F, 0},
        InputCase{"StaleHalfFrameDropped", {{0, Bytes{1, 0x0F}}, {60, commandFrame(2, 0x03)}}, 1, 0, 0x03}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST_P(ControllerInputTest, AppliesAndAcknowledgesOnlyValidFrames)
{
    // Lets the first status frame pass. The longest case then ends 90 ms later, well before the
    // next frame at 500 ms, so acknowledgements are the only output to expect.
    runFor(200);
    for (const auto& [delay, bytes] : GetParam().writes) {
        runFor(delay);
        send(bytes);
    }
    const Bytes out = joined(runFor(30));
    EXPECT_EQ(model.validCommandCount(), GetParam().validCommands);
    EXPECT_EQ(out.size(), 3 * GetParam().validCommands) << "one acknowledgement per valid frame, nothing else";
    // Each acknowledgement is three bytes long, so every third byte must be the 0x92 marker.
    for (std::size_t i = 0; i < out.size(); i += 3)
        EXPECT_EQ(out[i], 0x92);
    EXPECT_EQ(model.block(1).zoneState, GetParam().zone1);
    EXPECT_EQ(model.block(2).zoneState, GetParam().zone2);
}

struct CommandCase {
    const char* name;
    // Index and value in sending order. Index 98 sets a mask of groups and 101 switches it on or
    // off, in either order: mask 0x05 means groups 1 and 3, hence blocks 1, 2, 5 and 6. Indexes up
    // to 9 here address single blocks.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> commands;
    std::vector<int> zonesOn; // blocks with 0xFF; all others 0 unless listed in partial
    // Exact values for single blocks; they take precedence over zonesOn, as the test applies them
    // last.
    std::vector<std::pair<int, std::uint8_t>> partial;
};

class ControllerCommandTest : public ControllerModelTest, public ::testing::WithParamInterface<CommandCase> {};

// Demo installation: blocks 1 ... 8 present in groups 1, 1, 2, 2, 3, 3, 4, 4; block 9 absent;
// the test adds block 11 in group 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerCommandTest,
    ::testing::Values(
        CommandCase{"ZoneEntry", {{3, 0x81}}, {}, {{3, 0x81}}},
        CommandCase{"ZoneEntryOfAnAbsentBlockIsKept", {{9, 0x02}}, {}, {{9, 0x02}}},
        CommandCase{"AllOnSwitchesPresentBlocks", {{95, 1}}, {1, 2, 3, 4, 5, 6, 7, 8, 11}, {}},
        CommandCase{"AllOff", {{95, 1}, {95, 0}}, {}, {}}, CommandCase{"MaskAloneDoesNothing", {{98, 0x05}}, {}, {}},
        CommandCase{"MaskThenBroadcast", {{98, 0x05}, {101, 1}}, {1, 2, 5, 6}, {}},
        CommandCase{"BroadcastThenMask", {{101, 1}, {98, 0x02}}, {3, 4}, {}},
        CommandCase{"MaskChangeMovesTheBroadcast", {{98, 0x01}, {101, 1}, {98, 0x08}}, {7, 8}, {}},
        CommandCase{"BroadcastOffKeepsOtherZones", {{7, 0x03}, {98, 0x01}, {101, 1}, {101, 0}}, {}, {{7, 0x03}}},
        CommandCase{"GroupsAboveEightNeverAddressed", {{98, 0xFF}, {101, 1}}, {1, 2, 3, 4, 5, 6, 7, 8}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_P(ControllerCommandTest, ZonesFollowTheCommands)
{
    model.setBlockPresent(11, true);
    model.setBlockGroup(11, 9); // outside the alert groups 1 ... 8
    runFor(200);
    for (const auto& [index, value] : GetParam().commands) {
        send(commandFrame(index, value));
        runFor(5);
    }
    // Checks every block, not just those a case names, so a command that also touches another
    // block is caught.
    for (int n = 1; n <= ControllerModel::kBlockCount; ++n) {
        std::uint8_t expected = 0;
        for (int on : GetParam().zonesOn)
            if (on == n)
                expected = 0xFF;
        for (const auto& [block, zones] : GetParam().partial)
            if (block == n)
                expected = zones;
        EXPECT_EQ(model.block(n).zoneState, expected) << "block " << n;
    }
    // The frame reports the zones of present blocks.
    const auto block = model.statusBlock();
    // The zones are the fourth byte of a record, so block 8 has them at 38. Only present blocks
    // are compared, as an absent one has an empty record even when its entry is kept.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(block[5 * (n - 1) + 3], model.block(n).zoneState);
}

TEST_F(ControllerModelTest, ConsoleSelectionChoosesTheContactsInTheFrame)
{
    model.setDkContact(3, 1, true);
    model.setDkContact(3, 6, true);
    model.setDkContact(5, 8, true);
    // Contacts 1 and 6 give 0x01 + 0x20 = 0x21. Console 9 has no contact closed and 0 selects no
    // console. Going back to 3 shows that its contacts were kept while others were selected.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{3, 0x21}, {5, 0x80}, {9, 0x00}, {0, 0x00}, {3, 0x21}};
    runFor(200);
    for (const auto& [select, expected] : cases) {
        send(commandFrame(97, select));
        // Covers exactly one period from a quiet moment, so one whole frame falls into it. The
        // acknowledgement is in the stream as well, so the frame has to be searched for.
        const Bytes stream = joined(runFor(500));
        const auto frames = findFrames(stream);
        ASSERT_EQ(frames.size(), 1u) << "select " << int(select);
        // The added 1 skips the 0x91 marker; 325 is the contacts byte within the frame's content.
        EXPECT_EQ(stream[frames[0] + 1 + 325], expected) << "select " << int(select);
        EXPECT_EQ(model.selectedConsole(), select);
    }
}

TEST_F(ControllerModelTest, TracksHeartbeatAndControlReset)
{
    std::vector<SimCommandRecord> seen;
    model.setCommandObserver([&](const SimCommandRecord& r) { seen.push_back(r); });
    runFor(200);
    // -1 stands for no heartbeat so far, which keeps that state apart from any real time.
    EXPECT_EQ(model.lastHeartbeatMs(), -1);
    send(commandFrame(96, 90));
    const std::int64_t first = now;
    runFor(1000);
    // A value of 0 still counts as a heartbeat, so the count rises to 2 and the last value becomes
    // 0.
    send(commandFrame(96, 0));
    const std::int64_t second = now;
    runFor(10);
    send(commandFrame(90, 1));
    runFor(10);
    // Only the 1 counts as a reset. The 0 merely returns the entry, so the count stays at 1 while
    // the observer still sees four commands.
    send(commandFrame(90, 0));
    runFor(10);

    EXPECT_EQ(model.heartbeatCount(), 2u);
    EXPECT_EQ(model.lastHeartbeatValue(), 0);
    EXPECT_EQ(model.lastHeartbeatMs(), second);
    EXPECT_EQ(model.controlResetCount(), 1u);
    EXPECT_EQ(model.entry(90), 0);
    ASSERT_EQ(seen.size(), 4u);
    // The record carries the time at which the command was received, not when it was acknowledged.
    EXPECT_EQ(seen[0].timeMs, first);
    EXPECT_EQ(seen[0].index, 96);
    EXPECT_EQ(seen[0].value, 90);
    EXPECT_EQ(seen[2].index, 90);
    EXPECT_EQ(seen[2].value, 1);
    ASSERT_EQ(model.recentCommands().size(), 4u);
    // The newest command stands at the end of the list.
    EXPECT_EQ(model.recentCommands().back().index, 90);
}

TEST_F(ControllerModelTest, SilentControllerSendsNothingButStillListens)
{
    // The first frame has left the line by now, so the silence below does not begin in the middle
    // of it.
    runFor(100);
    model.setSilent(true);
    send(commandFrame(95, 1));
    // Four frame periods without a byte, and without the acknowledgement for the command just
    // sent. The zone check that follows shows that the command was carried out nevertheless.
    EXPECT_TRUE(runFor(2000).empty());
    EXPECT_EQ(model.block(1).zoneState, 0xFF);
    model.setSilent(false);
    const auto frames = findFrames(joined(runFor(600)));
    EXPECT_GE(frames.size(), 1u);
}

TEST_F(ControllerModelTest, GarbageMixesRandomBytesIntoTheStream)
{
    model.setGarbage(true);
    const Bytes stream = joined(runFor(5000));
    const auto frames = findFrames(stream);
    // Bytes of spoiled frames count here too, since only frames with a correct CRC are subtracted.
    EXPECT_GT(stream.size(), frames.size() * ControllerModel::kStatusFrameSize + 30);
    EXPECT_GE(frames.size(), 3u) << "some frames still get through";
    // Ten frames fall into 5000 ms, so fewer than ten found means that at least one was hit.
    EXPECT_LT(frames.size(), 10u) << "some frames are hit";

    model.setGarbage(false);
    // Whatever was still disturbed or under way when the noise stopped runs off here, before the
    // clean stretch is measured.
    runFor(600);
    const Bytes clean = joined(runFor(1000));
    // Equality means that each byte read belongs to a correct frame.
    EXPECT_EQ(findFrames(clean).size() * ControllerModel::kStatusFrameSize, clean.size());
}

// Every frame whose first 337 bytes reach the adapter and pass the frame check is reported
// with its place in the adapter's stream; bytes lost when the adapter is pulled out keep
// their places, so later frames are found where the report says.
TEST_F(ControllerModelTest, ReportsWhereEachFrameArrivesInTheAdaptersStream)
{
    std::vector<SimFrameArrival> arrivals;
    // Set before the clock first moves, so no frame can arrive unreported.
    model.setFrameArrivalObserver([&arrivals](const SimFrameArrival& a) { arrivals.push_back(a); });
    model.setGarbage(true);
    Bytes stream = joined(runFor(20'000));
    EXPECT_EQ(model.outputTaken(), stream.size());
    // Pulled out with part of the stream still unread: those bytes are gone but counted.
    now += 3;
    // Advances without reading, so that output may be waiting when it is thrown away.
    model.advance(now);
    const std::size_t lost = model.pendingOutput();
    model.discardOutput();
    // Zeros take the place of the lost bytes. Without them, everything read later would sit too
    // far forward in the stream and not match the reported places.
    stream.insert(stream.end(), lost, 0x00);
    const Bytes more = joined(runFor(20'000));
    stream.insert(stream.end(), more.begin(), more.end());
    EXPECT_EQ(model.outputTaken(), stream.size());

    std::vector<std::size_t> reported;
    for (const SimFrameArrival& a : arrivals) {
        ASSERT_LE(a.first + ControllerModel::kStatusFrameSize, stream.size());
        reported.push_back(static_cast<std::size_t>(a.first));
    }
    // Each report points at 337 bytes that pass the check, and every such frame outside the
    // lost part is reported.
    const std::size_t lostFrom = stream.size() - more.size() - lost;
    const std::size_t lostTo = lostFrom + lost;
    std::vector<std::size_t> expected;
    for (std::size_t at : findFrames(stream))
        if (at + ControllerModel::kStatusFrameSize <= lostFrom || at >= lostTo)
            expected.push_back(at);
    // Both lists run in stream order, so comparing them directly also checks the order of the
    // reports.
    EXPECT_EQ(reported, expected);
    EXPECT_GE(reported.size(), model.statusFramesSent() / 2);
    EXPECT_LT(reported.size(), model.statusFramesSent()) << "noise spoils some frames";
}

TEST_F(ControllerModelTest, LongPauseYieldsOneFrameNotABacklog)
{
    // The first frame has been read completely by then, so none of its bytes can be counted below.
    runFor(100);
    now += 60'000;
    model.advance(now);
    // The overdue frame fits into 400 ms, but the one after it, half a second later, does not. A
    // backlog of the missed frames would give far more than 337 bytes.
    const Bytes stream = joined(runFor(400));
    EXPECT_EQ(stream.size(), ControllerModel::kStatusFrameSize);
}

} // namespace
} // namespace darvent
