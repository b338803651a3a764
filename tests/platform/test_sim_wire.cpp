// The simulated line on its own: bursts at the line's pace, the adapter's pieces, pieces read
// alone, the adapter's capacity, a transmitter switched off, noise between and into bursts.
#include "platform/sim/sim_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One read of the adapter: the wire's time at that read and the bytes it gave. Equality covers
// both fields, so comparing two lists checks the timing and where the stream was cut, not only its
// content.
struct Piece {
    std::int64_t atUs;
    Bytes bytes;
    bool operator==(const Piece&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, and prints a piece
// as 11000:{1 }. The bytes are cast to int because a uint8_t would be streamed as a character.
void PrintTo(const Piece& p, std::ostream* os)
{
    *os << p.atUs << ":{";
    for (std::uint8_t b : p.bytes)
        *os << static_cast<int>(b) << ' ';
    *os << '}';
}

// Drops the times and the cuts between pieces, for checks that care only about the order and
// content of the stream.
Bytes joined(const std::vector<Piece>& pieces)
{
    Bytes all;
    for (const Piece& p : pieces)
        all.insert(all.end(), p.bytes.begin(), p.bytes.end());
    return all;
}

// Empties the adapter into one new piece stamped with the wire's present time. With nothing
// pending it adds no piece, so a list never holds empty entries and can be compared exactly.
void take(SimWire& wire, std::vector<Piece>& pieces)
{
    if (wire.pendingOutput() == 0)
        return;
    Piece p{wire.nowUs(), Bytes(wire.pendingOutput())};
    // The buffer is sized by what was pending; it is cut to the count readOutput returns, so no
    // zero padding passes for data.
    p.bytes.resize(wire.readOutput(p.bytes.data(), p.bytes.size()));
    pieces.push_back(std::move(p));
}

// Runs the wire to untilUs, stopping at each moment it has something to do; with `read`, the
// station reads the adapter at each of them, as a poller that never misses a piece would.
void runUntil(SimWire& wire, std::int64_t untilUs, std::vector<Piece>& pieces, bool read = true,
              SimWire::Sender* sender = nullptr)
{
    // Each pass goes to the nearest moment due, on the wire or at the sender. The loop ends only
    // because advancing moves that moment on, past untilUs.
    for (;;) {
        std::int64_t next = wire.nextDueUs();
        if (sender != nullptr)
            next = std::min(next, sender->nextSendUs());
        // A moment exactly at untilUs is still handled inside the loop.
        if (next > untilUs)
            break;
        // A due moment may already lie behind the wire's clock; the maximum keeps the clock from
        // being asked to go back.
        wire.advance(std::max(next, wire.nowUs()), sender);
        if (read)
            take(wire, pieces);
    }
    // Brings the clock to untilUs even if nothing was due there, so that a caller's next send or
    // switch happens at that time.
    wire.advance(untilUs, sender);
    if (read)
        take(wire, pieces);
}

// A byte takes 1,000 us, so byte n of a burst started at 0 lands at n milliseconds.
constexpr SimWirePacing kMsPerByte = SimWirePacing::usPerByte(1000);

// The default capacity is the largest size_t, so no byte is lost for want of room unless a case
// sets a limit.
SimWireConfig plain(SimWirePacing pacing = kMsPerByte, std::size_t capacity = SIZE_MAX)
{
    SimWireConfig config;
    config.pacing = pacing;
    config.outputCapacity = capacity;
    return config;
}

struct Step {
    enum Kind { Send, Silence, Discard } kind;
    std::int64_t atUs; // when it happens
    Bytes bytes{};     // Send: what, asked to go out at startUs
    std::int64_t startUs = -1;
};

// A negative startUs means the burst may start as soon as it is handed over. With atUs 0 and
// startUs 7'000 it is handed over at 0, and its first byte lands at 8'000.
Step sendAt(std::int64_t atUs, Bytes bytes, std::int64_t startUs = -1)
{
    return {Step::Send, atUs, std::move(bytes), startUs < 0 ? atUs : startUs};
}

TEST(SimWire, BurstsLandAtTheLinesPaceInOrder)
{
    struct Case {
        const char* name;
        SimWireConfig config;
        std::vector<Step> steps;
        std::vector<Piece> pieces; // as read, each byte as it lands unless not read until the end
        // When false, nothing is read before the final take, so the adapter fills up to its
        // capacity.
        bool readAsTheyLand = true;
        std::uint64_t lost = 0;
    };
    // Rounding up applies to the time since the burst began, not to each byte: at 3000 bytes a
    // second two bytes take 666.7 us and land at 667, and three land at exactly 1'000, where
    // adding 334 each time would give 668 and 1'002. In the waiting case the line is busy until
    // 3'000, so byte 4, asked for at 1'500, lands at 4'000.
    const Case cases[] = {
        {"a burst on an idle line",
         plain(),
         {sendAt(10'000, {1, 2, 3})},
         {{11'000, {1}}, {12'000, {2}}, {13'000, {3}}}},
        {"a burst waits for the line",
         plain(),
         {sendAt(0, {1, 2, 3}), sendAt(1'500, {4, 5})},
         {{1'000, {1}}, {2'000, {2}}, {3'000, {3}}, {4'000, {4}}, {5'000, {5}}}},
        {"a burst sent to start later", plain(), {sendAt(0, {1, 2}, 7'000)}, {{8'000, {1}}, {9'000, {2}}}},
        {"a rate's byte time is rounded up",
         plain(SimWirePacing::bytesPerSecond(3000)),
         {sendAt(0, {1, 2, 3})},
         {{334, {1}}, {667, {2}}, {1'000, {3}}}},
        {"a transmitter switched off cuts its burst and sends nothing more",
         plain(),
         {sendAt(0, {1, 2, 3, 4, 5}), {Step::Silence, 2'500}, sendAt(3'000, {9})},
         {{1'000, {1}}, {2'000, {2}}}},
        {"a pulled adapter loses what it held and what was on the line",
         plain(),
         {sendAt(0, {1, 2, 3, 4, 5}), {Step::Discard, 2'500}, sendAt(3'000, {7, 8})},
         {{1'000, {1}}, {2'000, {2}}, {4'000, {7}}, {5'000, {8}}}},
        {"a pulled adapter forgets a burst still to start",
         plain(),
         {sendAt(0, {1, 2, 3}, 10'000), {Step::Discard, 500}, sendAt(1'000, {7, 8})},
         {{2'000, {7}}, {3'000, {8}}}},
        {"a full adapter loses what comes next",
         plain(kMsPerByte, 3),
         {sendAt(0, {1, 2, 3, 4, 5})},
         {{50'000, {1, 2, 3}}},
         false,
         2},
    };
    for (const Case& c : cases) {
        SimWire wire(c.config);
        std::vector<Piece> pieces;
        for (const Step& s : c.steps) {
            // Bytes that land up to the step's moment are read before the step acts. A discard at
            // 2'500 therefore finds bytes 1 and 2 already read, and drops only the rest of the
            // burst.
            runUntil(wire, s.atUs, pieces, c.readAsTheyLand);
            if (s.kind == Step::Send)
                wire.send(s.bytes, s.startUs);
            else if (s.kind == Step::Silence)
                wire.setSilent(true);
            else
                wire.discard();
        }
        runUntil(wire, 50'000, pieces, c.readAsTheyLand);
        // Collects everything in the cases that were not read on the way; in the others the
        // adapter is already empty and this adds nothing.
        take(wire, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.name;
        // Only bytes refused by a full adapter count as lost here: the silenced and discarded
        // cases expect 0.
        EXPECT_EQ(wire.bytesLost(), c.lost) << c.name;
        EXPECT_EQ(wire.nextDueUs(), SimWire::kNever) << c.name;
    }
}

// A device that sends a numbered burst on its own clock and notes what the wire tells it.
class PeriodicSender final : public SimWire::Sender {
public:
    // Holds the wire by reference, so the wire must outlive the sender. The first burst is due at
    // 0, the later ones a period apart.
    PeriodicSender(SimWire& wire, std::size_t size, std::int64_t periodUs, SimBurstOptions options)
        : m_wire(wire), m_size(size), m_periodUs(periodUs), m_options(options)
    {}

    std::int64_t nextSendUs() const override { return m_nextUs; }
    void sendDue(std::int64_t atUs) override
    {
        Bytes burst(m_size);
        // The count is read before this burst is added, so burst 0 starts at 0x40, burst 1 at
        // 0x43, and so on, wrapping at 256. Neighbouring bursts differ, so a report matched to the
        // wrong one shows.
        for (std::size_t i = 0; i < m_size; ++i)
            burst[i] = static_cast<std::uint8_t>(0x40 + m_sent.size() * 3 + i);
        // The copy has to be kept before the burst is moved into the wire.
        m_sent.push_back(burst);
        m_wire.send(std::move(burst), atUs, m_options);
        m_nextUs = atUs + m_periodUs;
    }
    void arrived(const SimWireArrival& arrival) override
    {
        m_arrivals.push_back({m_wire.nowUs(), arrival.first, arrival.spliced, arrival.bytes});
    }

    struct Arrival {
        std::int64_t atUs;
        // Position of the burst's first byte in the whole stream the adapter has given out,
        // counted from 0.
        std::uint64_t first;
        bool spliced;
        Bytes bytes;
    };
    const std::vector<Bytes>& sent() const { return m_sent; }
    const std::vector<Arrival>& arrivals() const { return m_arrivals; }

private:
    SimWire& m_wire;
    std::size_t m_size;
    std::int64_t m_periodUs;
    SimBurstOptions m_options;
    std::int64_t m_nextUs = 0;
    std::vector<Bytes> m_sent;
    std::vector<Arrival> m_arrivals;
};

// Whether `travelled` is `sent` with one run of noise put in after its first byte.
bool splicedOnce(const Bytes& sent, const Bytes& travelled)
{
    // Noise can only add bytes, so a burst that is no longer than what was sent cannot have been
    // spliced.
    if (travelled.size() <= sent.size())
        return false;
    const std::size_t run = travelled.size() - sent.size();
    // Tries each inner position by cutting the run out again. For sent {1,2,3} and travelled
    // {1,8,9,2,3} the run is 2 long, and cutting at 1 gives back the sent bytes. Starting at 1 and
    // stopping before the end rejects noise that merely stands before or after the burst.
    for (std::size_t at = 1; at < sent.size(); ++at) {
        Bytes rest = travelled;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at),
                   rest.begin() + static_cast<std::ptrdiff_t>(at + run));
        if (rest == sent)
            return true;
    }
    return false;
}

TEST(SimWire, NoiseGoesBetweenBurstsAndIntoExposedOnes)
{
    struct Case {
        const char* name;
        bool garbage;
        bool exposed;
        bool silent;
        bool noiseBetween; // bytes on the line that no burst sent
        bool noiseInside;  // some bursts spliced
    };
    const Case cases[] = {
        {"quiet line", false, true, false, false, false},
        {"noise, exposed bursts", true, true, false, true, true},
        {"noise, bursts not exposed", true, false, false, true, false},
        {"noise, transmitter off", true, true, true, false, false},
    };
    constexpr std::size_t kBurst = 40;
    for (const Case& c : cases) {
        SimWire wire(plain(SimWirePacing::usPerByte(100)), 3);
        wire.setGarbage(c.garbage);
        wire.setSilent(c.silent);
        // All 40 bytes are watched, so the report comes with the last one. A burst takes 4 ms of
        // each 200 ms, which leaves long idle stretches for noise.
        PeriodicSender sender(wire, kBurst, 200'000, {.alone = false, .exposed = c.exposed, .watchedBytes = kBurst});
        std::vector<Piece> pieces;
        // Sends fall at 0, 200'000 and so on to 9'800'000, which makes 50 bursts.
        runUntil(wire, 9'900'000, pieces, true, &sender); // the last burst has landed
        const Bytes stream = joined(pieces);

        // Reports are matched to sent bursts by index below, so a missing one must stop the test
        // here. A silent transmitter still lets the sender send, but nothing is reported.
        ASSERT_EQ(sender.arrivals().size(), c.silent ? 0u : sender.sent().size()) << c.name;
        std::size_t spliced = 0;
        std::size_t burstBytes = 0;
        for (std::size_t i = 0; i < sender.arrivals().size(); ++i) {
            const auto& a = sender.arrivals()[i];
            const Bytes& sent = sender.sent()[i];
            burstBytes += a.bytes.size();
            // The report points at the burst as it travelled, in the adapter's stream.
            ASSERT_LE(a.first + a.bytes.size(), stream.size()) << c.name;
            EXPECT_TRUE(
                std::equal(a.bytes.begin(), a.bytes.end(), stream.begin() + static_cast<std::ptrdiff_t>(a.first)))
                << c.name << " burst " << i;
            if (a.spliced) {
                ++spliced;
                EXPECT_LE(a.bytes.size(), kBurst + 8) << c.name;
                EXPECT_TRUE(splicedOnce(sent, a.bytes)) << c.name << " burst " << i;
            } else {
                EXPECT_EQ(a.bytes, sent) << c.name << " burst " << i;
            }
        }
        EXPECT_EQ(spliced > 0, c.noiseInside) << c.name << ": " << spliced << " spliced";
        if (c.noiseInside) {
            EXPECT_LT(spliced, sender.sent().size() / 2) << c.name << ": most bursts pass clean";
        }
        // Noise inside a burst is already counted in burstBytes, so any surplus in the stream came
        // between bursts.
        EXPECT_EQ(stream.size() > burstBytes, c.noiseBetween) << c.name;
    }
}

// Noise alone: short runs of random bytes, now and then.
TEST(SimWire, NoiseComesInShortRunsNowAndThen)
{
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SimWire wire(plain(), seed);
        wire.setGarbage(true);
        std::vector<Piece> pieces;
        runUntil(wire, 20'000'000, pieces);
        // At a millisecond a byte, a run's bytes land a millisecond apart.
        std::vector<std::vector<Piece>> runs;
        for (const Piece& p : pieces) {
            ASSERT_EQ(p.bytes.size(), 1u);
            // A gap of more than one byte time means that the line was idle, so a new run begins.
            if (runs.empty() || p.atUs - runs.back().back().atUs > 1'000)
                runs.emplace_back();
            runs.back().push_back(p);
        }
        // Runs start 80 to 400 ms apart, so 20,000 ms hold at least 50 and at most 250 of them.
        ASSERT_GE(runs.size(), 20'000u / 400) << seed;
        EXPECT_LE(runs.size(), 20'000u / 80) << seed;
        // The first run waits at least 80 ms, and its first byte needs one more millisecond to
        // land.
        EXPECT_GE(runs.front().front().atUs, 80'000 + 1'000) << seed;
        std::size_t longest = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            longest = std::max(longest, runs[i].size());
            EXPECT_LE(runs[i].size(), 24u) << seed;
            if (i > 0) {
                // Measured from start to start, so the length of the earlier run is part of the
                // gap.
                const std::int64_t gap = runs[i].front().atUs - runs[i - 1].front().atUs;
                EXPECT_GE(gap, 80'000) << seed << " run " << i;
                EXPECT_LE(gap, 400'000) << seed << " run " << i;
            }
        }
        EXPECT_GT(longest, 1u) << seed;
        // Switched off, it stops.
        wire.setGarbage(false);
        pieces.clear();
        runUntil(wire, 30'000'000, pieces);
        EXPECT_LE(joined(pieces).size(), 24u) << seed << ": at most the run under way";
        EXPECT_EQ(wire.nextDueUs(), SimWire::kNever) << seed;
    }
}

SimWireConfig adapter()
{
    SimWireConfig config = plain(SimWirePacing::bytesPerSecond(5760));
    config.chunked = true;
    return config;
}

// Landed bytes are handed on in pieces a little apart, never ahead of the line.
TEST(SimWire, ChunkedAdapterHandsOnUnevenPiecesNoFasterThanTheLine)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SimWire wire(adapter(), seed);
        Bytes burst(337);
        // Multiplying by 7 goes through all 256 byte values before repeating, so a lost or swapped
        // piece changes the joined stream.
        for (std::size_t i = 0; i < burst.size(); ++i)
            burst[i] = static_cast<std::uint8_t>(i * 7);
        std::vector<Piece> pieces;
        runUntil(wire, 1'000, pieces);
        wire.send(burst, 1'000);
        runUntil(wire, 200'000, pieces);
        ASSERT_EQ(joined(pieces), burst) << seed;
        EXPECT_GE(pieces.size(), 4u) << seed;
        EXPECT_GE(pieces.front().atUs, 1'000 + 1'000) << seed << ": the adapter's latency";
        std::set<std::size_t> sizes;
        std::size_t handed = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            handed += pieces[i].bytes.size();
            sizes.insert(pieces[i].bytes.size());
            // Whole bytes the line can have carried by the time of this read. At 17'000 that is
            // 16'000 us of sending, or 92.16 bytes, rounded down to 92; the total handed on so far
            // may not exceed it.
            const std::int64_t landed = (pieces[i].atUs - 1'000) * 5760 / 1'000'000;
            EXPECT_LE(static_cast<std::int64_t>(handed), landed) << seed << " piece " << i;
            if (i > 0) {
                EXPECT_GE(pieces[i].atUs - pieces[i - 1].atUs, 1'000) << seed << " piece " << i;
                EXPECT_LE(pieces[i].atUs - pieces[i - 1].atUs, 16'000) << seed << " piece " << i;
            }
        }
        EXPECT_GT(sizes.size(), 2u) << seed << ": uneven pieces";
    }
}

// A burst sent alone follows whatever is ahead of it and is handed on by itself, with a
// pause before and after longer than the station's 10 ms poll.
TEST(SimWire, AloneBurstIsHandedOnByItself)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SimWire wire(adapter(), seed);
        const Bytes frame(100, 0x55);
        const Bytes ack{0x92, 0x07, 0x3C};
        std::vector<Piece> pieces;
        runUntil(wire, 1'000, pieces);
        wire.send(frame, 1'000);
        runUntil(wire, 5'000, pieces);
        // The frame ahead takes about 17.4 ms and holds the line until about 18'400, so the ack is
        // asked for while the frame is still travelling.
        wire.send(ack, 5'000, {.alone = true});
        runUntil(wire, 25'000, pieces);
        wire.send(frame, 25'000);
        runUntil(wire, 200'000, pieces);

        // Only a piece equal to the whole ack matches; one split up, or joined to frame bytes, is
        // not found. The frames are all 0x55, so they cannot be mistaken for it.
        const auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.bytes == ack; });
        // These three checks must stop the test, since the lines below look at the pieces on both
        // sides of the match.
        ASSERT_NE(it, pieces.end()) << seed;
        ASSERT_NE(it, pieces.begin()) << seed;
        ASSERT_NE(it + 1, pieces.end()) << seed;
        EXPECT_EQ(joined(std::vector<Piece>(pieces.begin(), it)), frame) << seed << ": after the whole burst ahead";
        EXPECT_GT(it->atUs - (it - 1)->atUs, 10'000) << seed;
        EXPECT_GT((it + 1)->atUs - it->atUs, 10'000) << seed;
        EXPECT_EQ(joined(std::vector<Piece>(it + 1, pieces.end())), frame) << seed;
    }
}

// The sender hears of a watched burst as its watched bytes land, not when it ends, and only
// if none of them was lost.
TEST(SimWire, WatchedBytesAreReportedAsTheyLand)
{
    struct Case {
        const char* name;
        std::size_t capacity;
        std::size_t watched;
        std::optional<std::int64_t> reportedAtUs;
    };
    // The watched burst starts at 5'000, so its third byte lands at 8'000 and its fifth at 10'000.
    // The two unread bytes sent earlier use up capacity: with 4, the third byte finds no room and
    // no report comes; with 5, the three watched bytes fit and only later ones are lost.
    const Case cases[] = {
        {"the first three of five", SIZE_MAX, 3, 8'000}, {"all five", SIZE_MAX, 5, 10'000},
        {"one of them lost", 4, 3, std::nullopt},        {"lost after them", 5, 3, 8'000},
        {"none watched", SIZE_MAX, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SimWire wire(plain(kMsPerByte, c.capacity));
        // One at 0 to put two bytes ahead in the stream; the watched one at 5 ms.
        struct Sender final : SimWire::Sender {
            SimWire* wire;
            std::size_t watched;
            std::int64_t next = 0;
            std::vector<std::pair<std::int64_t, std::uint64_t>> heard;
            std::int64_t nextSendUs() const override { return next; }
            void sendDue(std::int64_t atUs) override
            {
                if (atUs == 0) {
                    wire->send({9, 9}, atUs, {.alone = false, .exposed = false, .watchedBytes = 2});
                    next = 5'000;
                } else {
                    wire->send({1, 2, 3, 4, 5}, atUs, {.alone = false, .exposed = false, .watchedBytes = watched});
                    // No third burst follows, and the sender no longer gives runUntil a moment to
                    // stop at.
                    next = SimWire::kNever;
                }
            }
            void arrived(const SimWireArrival& a) override { heard.emplace_back(wire->nowUs(), a.first); }
        } sender;
        sender.wire = &wire;
        sender.watched = c.watched;
        std::vector<Piece> unread;
        // Nothing is read during the run, so the adapter's limit takes effect.
        runUntil(wire, 50'000, unread, false, &sender);

        // The opening burst fits in every case and is reported at 2'000 from position 0; the
        // watched one therefore begins at position 2.
        std::vector<std::pair<std::int64_t, std::uint64_t>> expected{{2'000, 0}};
        if (c.reportedAtUs)
            expected.emplace_back(*c.reportedAtUs, 2);
        EXPECT_EQ(sender.heard, expected) << c.name;
    }
}

} // namespace
} // namespace darvent
