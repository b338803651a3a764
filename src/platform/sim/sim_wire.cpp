/*
 * Bytes pass through three stages: send and line noise queue timed bursts in m_bursts, release
 * hands over what has landed, and readOutput drains m_output. Only advance moves bytes from the
 * first stage to the second, taking the earliest event each time, so the caller has to keep
 * running it. nextDueUs covers the wire's own events; a sender's times must be asked of the
 * sender. The sender passed to advance may call send from inside its callbacks. Times are
 * microseconds on the caller's clock, and random choices come from one seeded generator.
 */
#include "platform/sim/sim_wire.h"

#include <algorithm>

namespace darvent {

namespace {

constexpr std::int64_t kUsPerMs = 1000;

// How far apart a chunked adapter hands on its pieces.
constexpr std::int64_t kMinChunkGapUs = 1 * kUsPerMs;
constexpr std::int64_t kMaxChunkGapUs = 16 * kUsPerMs;
// Longer than the station's 10 ms receive poll: a piece handed on this long after the
// previous one, and followed by nothing for as long, is read on its own.
constexpr std::int64_t kAloneSeparationUs = 11 * kUsPerMs;

constexpr std::int64_t kMinGarbageGapUs = 80 * kUsPerMs;
constexpr std::int64_t kMaxGarbageGapUs = 400 * kUsPerMs;
constexpr int kMaxGarbageBytes = 24;
constexpr int kMaxSplicedBytes = 8;

} // namespace

SimWire::SimWire(SimWireConfig config, std::uint32_t seed) : m_config(config), m_random(seed) {}

void SimWire::start(std::int64_t nowUs)
{
    m_started = true;
    m_nowUs = nowUs;
    m_lineFreeUs = nowUs;
    // Backdated so that an alone burst sent first does not wait for an earlier piece that never
    // was.
    m_lastReleaseUs = nowUs - kAloneSeparationUs;
    m_earliestReleaseUs = nowUs;
    if (m_garbage)
        m_nextGarbageUs = nowUs + randomIn(kMinGarbageGapUs, kMaxGarbageGapUs);
}

void SimWire::advance(std::int64_t nowUs, Sender* sender)
{
    if (!m_started)
        start(nowUs);
    if (nowUs < m_nowUs)
        return;
    // After a long pause noise starts again now rather than catching up.
    if (m_garbage && m_nextGarbageUs + kMaxGarbageGapUs < nowUs)
        m_nextGarbageUs = nowUs;

    // Events run in time order so that pieces, the sender's bursts and noise keep their order.
    for (;;) {
        const std::int64_t releaseAt = nextReleaseUs();
        const std::int64_t sendAt = sender != nullptr ? sender->nextSendUs() : kNever;
        const std::int64_t garbageAt = m_garbage ? m_nextGarbageUs : kNever;
        const std::int64_t due = std::min({releaseAt, sendAt, garbageAt});
        if (due > nowUs)
            break;
        // The clock stands at the event's own time while the sender's callbacks run. sendDue has
        // to move nextSendUs past this time, or the loop would pick the same event forever.
        m_nowUs = due;
        if (due == releaseAt) {
            release(due, sender);
        } else if (due == sendAt) {
            sender->sendDue(due);
        } else {
            if (!m_silent)
                queueGarbage(due);
            m_nextGarbageUs = due + randomIn(kMinGarbageGapUs, kMaxGarbageGapUs);
        }
    }
    m_nowUs = nowUs;
}

std::int64_t SimWire::nextDueUs() const
{
    std::int64_t dueUs = nextReleaseUs();
    // Noise of a silent transmitter adds no bytes, so it is no reason to wake the caller; advance
    // still moves its schedule on.
    if (m_garbage && !m_silent)
        dueUs = std::min(dueUs, m_nextGarbageUs);
    return dueUs;
}

void SimWire::send(std::vector<std::uint8_t> bytes, std::int64_t atUs, SimBurstOptions options)
{
    if (m_silent || bytes.empty())
        return;
    bool spliced = false;
    // Some of what is sent while noise is on is hit by it.
    if (options.exposed && m_garbage && randomIn(0, 3) == 0) {
        spliced = true;
        // Positions 1 to size - 1 put the noise strictly inside: a 4-byte burst is split after
        // byte 1, 2 or 3.
        const auto at = static_cast<std::size_t>(randomIn(1, static_cast<std::int64_t>(bytes.size()) - 1));
        const auto count = static_cast<std::size_t>(randomIn(1, kMaxSplicedBytes));
        std::vector<std::uint8_t> noise(count);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(randomIn(0, 255));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
    }
    queue(std::move(bytes), atUs, options, spliced);
}

void SimWire::setSilent(bool silent)
{
    m_silent = silent;
    if (silent) {
        // A transmitter that stops mid-burst leaves the rest of it unsent.
        m_bursts.clear();
        // Otherwise the next send would wait behind bytes that were just thrown away.
        m_lineFreeUs = m_nowUs;
    }
}

void SimWire::setGarbage(bool garbage)
{
    // Switching on noise that is already on keeps the time drawn before.
    if (garbage && !m_garbage)
        m_nextGarbageUs = m_nowUs + randomIn(kMinGarbageGapUs, kMaxGarbageGapUs);
    m_garbage = garbage;
}

std::size_t SimWire::readOutput(std::uint8_t* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, m_output.size());
    std::copy_n(m_output.begin(), n, buffer);
    m_output.erase(m_output.begin(), m_output.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void SimWire::discard()
{
    // m_outputTotal is left alone, so stream positions count on and outputTaken jumps over the
    // bytes dropped here.
    m_output.clear();
    m_bursts.clear();
    m_lineFreeUs = m_nowUs;
}

std::int64_t SimWire::byteReadyUs(const Burst& burst, std::size_t i)
{
    const auto bytes = static_cast<std::int64_t>(i + 1);
    const SimWirePacing& p = burst.pacing;
    // Rounding up the sum instead of each byte keeps the error from growing: at 960 bytes per
    // second byte 0 lands after 1042 us and byte 9 after 10417, not 10420.
    return burst.startUs + (bytes * p.usNumerator + p.usDenominator - 1) / p.usDenominator;
}

void SimWire::queue(std::vector<std::uint8_t> bytes, std::int64_t atUs, SimBurstOptions options, bool spliced)
{
    const bool lineIdle = m_bursts.empty();
    // The burst keeps its own copy of the pacing and starts behind what is queued: with the line
    // busy until 10417, one sent at 5000 starts at 10417.
    Burst burst{std::move(bytes), std::max(atUs, m_lineFreeUs), m_config.pacing, options};
    burst.spliced = spliced;
    m_lineFreeUs = byteReadyUs(burst, burst.bytes.size() - 1);
    // A chunked adapter hands on the first piece of a burst on an idle line after its latency.
    if (m_config.chunked && lineIdle && !options.alone)
        m_earliestReleaseUs = std::max(m_earliestReleaseUs, burst.startUs + chunkGapUs());
    m_bursts.push_back(std::move(burst));
}

void SimWire::queueGarbage(std::int64_t atUs)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(randomIn(1, kMaxGarbageBytes)));
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(randomIn(0, 255));
    queue(std::move(bytes), atUs, {}, false);
}

std::int64_t SimWire::nextReleaseUs() const
{
    if (m_bursts.empty())
        return kNever;
    const Burst& front = m_bursts.front();
    // Both conditions must hold: a burst complete at 5000 whose predecessor was released at 0 is
    // handed on at 11000.
    if (front.options.alone)
        return std::max(byteReadyUs(front, front.bytes.size() - 1), m_lastReleaseUs + kAloneSeparationUs);
    // Bursts are not empty and leave the queue once fully released, so released names a byte still
    // to come.
    const std::int64_t readyUs = byteReadyUs(front, front.released);
    return m_config.chunked ? std::max(readyUs, m_earliestReleaseUs) : readyUs;
}

void SimWire::release(std::int64_t atUs, Sender* sender)
{
    bool alone = false;
    if (!m_bursts.empty() && m_bursts.front().options.alone) {
        Burst& burst = m_bursts.front();
        while (burst.released < burst.bytes.size())
            deliver(burst, burst.released++, sender);
        m_bursts.pop_front();
        alone = true;
    } else {
        while (!m_bursts.empty() && !m_bursts.front().options.alone) {
            Burst& burst = m_bursts.front();
            // One piece can span several bursts; it ends at the first byte still travelling or
            // before an alone burst.
            while (burst.released < burst.bytes.size() && byteReadyUs(burst, burst.released) <= atUs)
                deliver(burst, burst.released++, sender);
            if (burst.released < burst.bytes.size())
                break;
            m_bursts.pop_front();
        }
    }
    m_lastReleaseUs = atUs;
    m_earliestReleaseUs = atUs + (alone ? kAloneSeparationUs : chunkGapUs());
}

void SimWire::deliver(Burst& burst, std::size_t i, Sender* sender)
{
    // Read before the byte is counted, so it is this byte's own position in the stream.
    if (i == 0)
        burst.firstAt = m_outputTotal;
    if (m_output.size() < m_config.outputCapacity) {
        m_output.push_back(burst.bytes[i]);
        ++m_outputTotal;
    } else {
        ++m_bytesLost;
        burst.whole = false;
    }
    // i + 1 is at least 1, so a watchedBytes of 0 never matches. Spliced noise counts towards the
    // number. A send from the callback is fine, as appending to a deque leaves the reference to
    // this burst valid.
    if (i + 1 == burst.options.watchedBytes && burst.whole && sender != nullptr)
        sender->arrived(SimWireArrival{burst.firstAt, burst.spliced, burst.bytes});
}

std::int64_t SimWire::chunkGapUs() { return m_config.chunked ? randomIn(kMinChunkGapUs, kMaxChunkGapUs) : 0; }

std::int64_t SimWire::randomIn(std::int64_t low, std::int64_t high)
{
    return std::uniform_int_distribution<std::int64_t>(low, high)(m_random);
}

} // namespace darvent
