#include "platform/sim/controller_model.h"

#include "core/protocol/crc8.h"

#include <algorithm>

namespace darvent {

namespace {

constexpr std::int64_t kUsPerMs = 1000;
constexpr std::int64_t kNever = SimLinePeer::kNothingDue;

// The adapter hands received bytes on in bursts (its latency timer and USB packets), so the
// station sees a frame arrive in uneven pieces.
constexpr std::int64_t kMinChunkGapUs = 1 * kUsPerMs;
constexpr std::int64_t kMaxChunkGapUs = 16 * kUsPerMs;
// Longer than the station's 10 ms receive poll: an acknowledgement released this long after
// the previous piece, and followed by nothing for as long, is read on its own, and the
// station only accepts an acknowledgement that starts a read.
constexpr std::int64_t kAckSeparationUs = 11 * kUsPerMs;
// A command frame whose bytes are this far apart is broken; the controller drops the part.
constexpr std::int64_t kInputGapUs = 20 * kUsPerMs;

constexpr std::int64_t kMinGarbageGapUs = 80 * kUsPerMs;
constexpr std::int64_t kMaxGarbageGapUs = 400 * kUsPerMs;
constexpr int kMaxGarbageBytes = 24;
constexpr int kMaxSplicedBytes = 8;

bool validBlock(int n) { return n >= 1 && n <= ControllerModel::kBlockCount; }
bool validConsole(int k) { return k >= 1 && k <= ControllerModel::kConsoleCount; }

} // namespace

ControllerModel::ControllerModel(std::uint32_t seed) : m_random(seed)
{
    for (int n = 1; n <= 8; ++n) {
        setBlockPresent(n, true);
        setBlockGroup(n, static_cast<std::uint8_t>((n + 1) / 2));
    }
    setConsolePresent(1, true);
    setConsolePresent(2, true);
}

void ControllerModel::clearInstallation()
{
    m_blocks.fill(SimBlockState{});
    m_consoles.fill(SimConsoleState{});
    m_dkContacts.fill(0);
    m_contactGroups = 0;
    m_broadcastBlocks.reset();
}

const SimBlockState& ControllerModel::block(int n) const
{
    static const SimBlockState kNone{};
    return validBlock(n) ? m_blocks[static_cast<std::size_t>(n - 1)] : kNone;
}

void ControllerModel::setBlockPresent(int n, bool present)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].present = present;
}

void ControllerModel::setBlockGroup(int n, std::uint8_t group)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].group = static_cast<std::uint8_t>(group & 0x0F);
}

void ControllerModel::setBatteryFault(int n, bool fault)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].batteryFault = fault;
}

void ControllerModel::setDisplayCode(int n, std::uint8_t code)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].displayCode = code;
}

void ControllerModel::setZoneState(int n, std::uint8_t zones)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].zoneState = zones;
}

void ControllerModel::setLineFault(int n, std::uint8_t mask)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].lineFault = mask;
}

const SimConsoleState& ControllerModel::console(int k) const
{
    static const SimConsoleState kNone{};
    return validConsole(k) ? m_consoles[static_cast<std::size_t>(k - 1)] : kNone;
}

void ControllerModel::setConsolePresent(int k, bool present)
{
    if (validConsole(k))
        m_consoles[static_cast<std::size_t>(k - 1)].present = present;
}

void ControllerModel::setConsoleFault(int k, bool fault)
{
    if (validConsole(k))
        m_consoles[static_cast<std::size_t>(k - 1)].fault = fault;
}

bool ControllerModel::contactGroup(int g) const
{
    return g >= 1 && g <= kContactGroupCount && (m_contactGroups & (1u << (g - 1))) != 0;
}

void ControllerModel::setContactGroup(int g, bool active)
{
    if (g < 1 || g > kContactGroupCount)
        return;
    const auto bit = static_cast<std::uint16_t>(1u << (g - 1));
    m_contactGroups =
        active ? static_cast<std::uint16_t>(m_contactGroups | bit) : static_cast<std::uint16_t>(m_contactGroups & ~bit);
}

bool ControllerModel::dkContact(int dk, int contact) const
{
    return contact >= 1 && contact <= kDkContactCount && (dkContacts(dk) & (1u << (contact - 1))) != 0;
}

void ControllerModel::setDkContact(int dk, int contact, bool active)
{
    if (!validConsole(dk) || contact < 1 || contact > kDkContactCount)
        return;
    auto& byte = m_dkContacts[static_cast<std::size_t>(dk - 1)];
    const auto bit = static_cast<std::uint8_t>(1u << (contact - 1));
    byte = active ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

std::uint8_t ControllerModel::dkContacts(int dk) const
{
    return validConsole(dk) ? m_dkContacts[static_cast<std::size_t>(dk - 1)] : 0;
}

void ControllerModel::selectConsole(int dk)
{
    if (dk >= 0 && dk <= kConsoleCount)
        m_entries[kEntryConsoleSelect] = static_cast<std::uint8_t>(dk);
}

void ControllerModel::setSilent(bool silent)
{
    m_silent = silent;
    if (silent) {
        // A transmitter that stops mid-frame leaves the rest of the frame unsent.
        m_wire.clear();
        m_lineFreeUs = m_nowUs;
    }
}

void ControllerModel::setGarbage(bool garbage)
{
    if (garbage && !m_garbage)
        m_nextGarbageUs = m_nowUs + randomUs(kMinGarbageGapUs, kMaxGarbageGapUs);
    m_garbage = garbage;
}

std::uint8_t ControllerModel::entry(int index) const
{
    return index >= 0 && index <= kMaxEntry ? m_entries[static_cast<std::size_t>(index)] : 0;
}

void ControllerModel::setCommandObserver(std::function<void(const SimCommandRecord&)> observer)
{
    m_observer = std::move(observer);
}

void ControllerModel::setFrameArrivalObserver(std::function<void(const SimFrameArrival&)> observer)
{
    m_arrivalObserver = std::move(observer);
}

std::array<std::uint8_t, ControllerModel::kStatusBlockSize> ControllerModel::statusBlock() const
{
    std::array<std::uint8_t, kStatusBlockSize> block{};
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const SimBlockState& b = m_blocks[i];
        if (!b.present)
            continue; // a block that does not answer leaves its record empty
        std::uint8_t* record = &block[status_offset::kBlockRecordSize * i];
        record[0] = static_cast<std::uint8_t>(i + 1);
        record[1] = static_cast<std::uint8_t>((b.group & 0x0F) | (b.batteryFault ? 0x10 : 0x00));
        record[2] = b.displayCode;
        record[3] = b.zoneState;
        record[4] = b.lineFault;
    }
    block[status_offset::kKcGroups9to16] = static_cast<std::uint8_t>(m_contactGroups >> 8);
    block[status_offset::kKcGroups1to8] = static_cast<std::uint8_t>(m_contactGroups & 0xFF);
    block[status_offset::kPagingConsole] = dkContacts(selectedConsole());
    for (std::size_t k = 0; k < m_consoles.size(); ++k) {
        const SimConsoleState& c = m_consoles[k];
        block[status_offset::kFirstConsole + k] = !c.present ? 0 : (c.fault ? 2 : 1);
    }
    return block;
}

std::array<std::uint8_t, ControllerModel::kStatusFrameSize> ControllerModel::statusFrame() const
{
    const std::vector<std::uint8_t> bytes = makeStatusFrame(statusBlock());
    std::array<std::uint8_t, kStatusFrameSize> frame{};
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

void ControllerModel::start(std::int64_t nowUs)
{
    m_started = true;
    m_nowUs = nowUs;
    m_nextFrameUs = nowUs;
    m_lineFreeUs = nowUs;
    m_lastReleaseUs = nowUs - kAckSeparationUs;
    m_earliestReleaseUs = nowUs;
    m_lastInputUs = nowUs;
    if (m_garbage)
        m_nextGarbageUs = nowUs + randomUs(kMinGarbageGapUs, kMaxGarbageGapUs);
}

void ControllerModel::advance(std::int64_t nowMs)
{
    const std::int64_t nowUs = nowMs * kUsPerMs;
    if (!m_started)
        start(nowUs);
    if (nowUs < m_nowUs)
        return;

    // A long pause (nobody polled, adapter pulled out) does not produce a pile of old frames.
    if (m_nextFrameUs + m_framePeriodUs < nowUs)
        m_nextFrameUs += (nowUs - m_nextFrameUs) / m_framePeriodUs * m_framePeriodUs;
    if (m_garbage && m_nextGarbageUs + kMaxGarbageGapUs < nowUs)
        m_nextGarbageUs = nowUs;

    // Events run in time order so that acknowledgements, frames and pieces keep their order.
    for (;;) {
        const std::int64_t releaseAt = nextReleaseUs();
        const std::int64_t garbageAt = m_garbage ? m_nextGarbageUs : kNever;
        const std::int64_t due = std::min({releaseAt, m_nextFrameUs, garbageAt});
        if (due > nowUs)
            break;
        m_nowUs = due;
        if (due == releaseAt) {
            release(due);
        } else if (due == m_nextFrameUs) {
            if (!m_silent)
                queueStatusFrame(due);
            m_nextFrameUs += m_framePeriodUs;
        } else {
            if (!m_silent)
                queueGarbage(due);
            m_nextGarbageUs = due + randomUs(kMinGarbageGapUs, kMaxGarbageGapUs);
        }
    }
    m_nowUs = nowUs;
}

void ControllerModel::receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs)
{
    advance(nowMs);
    if (size == 0 || data == nullptr)
        return;
    if (!m_input.empty() && m_nowUs - m_lastInputUs > kInputGapUs) {
        m_rejectedBytes += static_cast<std::uint32_t>(m_input.size());
        m_input.clear();
    }
    m_input.insert(m_input.end(), data, data + size);
    m_lastInputUs = m_nowUs;
    parseInput(m_nowUs);
}

std::size_t ControllerModel::readOutput(std::uint8_t* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, m_output.size());
    std::copy_n(m_output.begin(), n, buffer);
    m_output.erase(m_output.begin(), m_output.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void ControllerModel::discardOutput()
{
    m_output.clear();
    m_wire.clear();
    m_input.clear();
    m_lineFreeUs = m_nowUs;
}

std::int64_t ControllerModel::nextDueMs() const
{
    if (!m_started)
        return 0;
    std::int64_t dueUs = nextReleaseUs();
    if (!m_silent) {
        dueUs = std::min(dueUs, m_nextFrameUs);
        if (m_garbage)
            dueUs = std::min(dueUs, m_nextGarbageUs);
    }
    if (dueUs == kNever)
        return kNothingDue;
    return (dueUs + kUsPerMs - 1) / kUsPerMs;
}

std::int64_t ControllerModel::byteReadyUs(const Burst& burst, std::size_t i)
{
    const auto bytes = static_cast<std::int64_t>(i + 1);
    return burst.startUs + (bytes * 1'000'000 + kLineBytesPerSecond - 1) / kLineBytesPerSecond;
}

ControllerModel::Burst* ControllerModel::queueBurst(BurstKind kind, std::vector<std::uint8_t> bytes, std::int64_t atUs)
{
    if (bytes.empty())
        return nullptr;
    const bool lineIdle = m_wire.empty();
    Burst burst{kind, std::move(bytes), std::max(atUs, m_lineFreeUs)};
    m_lineFreeUs = byteReadyUs(burst, burst.bytes.size() - 1);
    if (lineIdle && kind != BurstKind::Ack)
        m_earliestReleaseUs = std::max(m_earliestReleaseUs, burst.startUs + randomUs(kMinChunkGapUs, kMaxChunkGapUs));
    m_wire.push_back(std::move(burst));
    return &m_wire.back();
}

void ControllerModel::queueStatusFrame(std::int64_t atUs)
{
    const auto frame = statusFrame();
    std::vector<std::uint8_t> bytes(frame.begin(), frame.end());
    bool noisy = false;
    // In garbage mode some frames are hit by noise on the line.
    if (m_garbage && randomUs(0, 3) == 0) {
        noisy = true;
        const auto at = static_cast<std::size_t>(randomUs(1, static_cast<std::int64_t>(bytes.size()) - 1));
        const auto count = static_cast<std::size_t>(randomUs(1, kMaxSplicedBytes));
        std::vector<std::uint8_t> noise(count);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(randomUs(0, 255));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
    }
    ++m_framesSent;
    const bool framed = statusFrameValid(bytes.data());
    if (Burst* burst = queueBurst(BurstKind::StatusFrame, std::move(bytes), atUs)) {
        burst->noisy = noisy;
        burst->framed = framed;
    }
}

void ControllerModel::queueGarbage(std::int64_t atUs)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(randomUs(1, kMaxGarbageBytes)));
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(randomUs(0, 255));
    queueBurst(BurstKind::Garbage, std::move(bytes), atUs);
}

std::int64_t ControllerModel::nextReleaseUs() const
{
    if (m_wire.empty())
        return kNever;
    const Burst& front = m_wire.front();
    if (front.kind == BurstKind::Ack)
        return std::max(byteReadyUs(front, front.bytes.size() - 1), m_lastReleaseUs + kAckSeparationUs);
    return std::max(byteReadyUs(front, front.released), m_earliestReleaseUs);
}

void ControllerModel::release(std::int64_t atUs)
{
    bool ack = false;
    if (!m_wire.empty() && m_wire.front().kind == BurstKind::Ack) {
        // An acknowledgement always travels as a piece of its own.
        Burst& burst = m_wire.front();
        while (burst.released < burst.bytes.size())
            deliver(burst, burst.released++);
        m_wire.pop_front();
        ack = true;
    } else {
        while (!m_wire.empty() && m_wire.front().kind != BurstKind::Ack) {
            Burst& burst = m_wire.front();
            while (burst.released < burst.bytes.size() && byteReadyUs(burst, burst.released) <= atUs)
                deliver(burst, burst.released++);
            if (burst.released < burst.bytes.size())
                break;
            m_wire.pop_front();
        }
    }
    m_lastReleaseUs = atUs;
    m_lastReleaseWasAck = ack;
    m_earliestReleaseUs = atUs + (ack ? kAckSeparationUs : randomUs(kMinChunkGapUs, kMaxChunkGapUs));
}

void ControllerModel::deliver(Burst& burst, std::size_t i)
{
    const bool frame = burst.kind == BurstKind::StatusFrame;
    if (frame && i == 0)
        burst.firstAt = m_outputTotal;
    if (m_output.size() < kOutputCapacity) {
        m_output.push_back(burst.bytes[i]);
        ++m_outputTotal;
    } else {
        ++m_bytesLost;
        burst.whole = false;
    }
    if (frame && i + 1 == kStatusFrameSize && burst.framed && burst.whole && m_arrivalObserver) {
        SimFrameArrival arrival{burst.firstAt, burst.noisy, {}};
        std::copy(burst.bytes.begin() + 1, burst.bytes.begin() + 1 + kStatusBlockSize, arrival.block.begin());
        m_arrivalObserver(arrival);
    }
}

void ControllerModel::parseInput(std::int64_t atUs)
{
    std::size_t pos = 0;
    while (m_input.size() - pos >= kCommandFrameSize) {
        const std::uint8_t index = m_input[pos];
        const std::uint8_t value = m_input[pos + 1];
        if (index >= 1 && index <= kMaxEntry && crc8(&m_input[pos], 2) == m_input[pos + 2]) {
            apply(index, value, atUs);
            pos += kCommandFrameSize;
        } else {
            // Slide by one byte: the next frame may start anywhere after a broken one.
            ++m_rejectedBytes;
            ++pos;
        }
    }
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(pos));
}

void ControllerModel::apply(std::uint8_t index, std::uint8_t value, std::int64_t atUs)
{
    m_entries[index] = value;
    ++m_validCommands;
    if (index >= 1 && index <= kBlockCount) {
        m_blocks[static_cast<std::size_t>(index - 1)].zoneState = value;
    } else if (index == kEntryAll) {
        for (auto& b : m_blocks)
            if (b.present)
                b.zoneState = value != 0 ? 0xFF : 0x00;
    } else if (index == kEntryHeartbeat) {
        ++m_heartbeats;
        m_lastHeartbeatMs = atUs / kUsPerMs;
    } else if (index == kEntryControlReset) {
        if (value == 1)
            ++m_controlResets;
    } else if (index == kEntryAlertMask || index == kEntryBroadcast) {
        updateBroadcast();
    }

    if (!m_silent) {
        const CommandFrame ack = makeCommandFrame(kAckType, index);
        queueBurst(BurstKind::Ack, std::vector<std::uint8_t>(ack.begin(), ack.end()), atUs);
    }

    const SimCommandRecord record{atUs / kUsPerMs, index, value};
    m_recent.push_back(record);
    if (m_recent.size() > kRecentCommandCount)
        m_recent.pop_front();
    if (m_observer)
        m_observer(record);
}

void ControllerModel::updateBroadcast()
{
    std::bitset<kBlockCount> target;
    if (m_entries[kEntryBroadcast] != 0) {
        const std::uint8_t mask = m_entries[kEntryAlertMask];
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            const SimBlockState& b = m_blocks[i];
            if (b.present && b.group >= 1 && b.group <= 8 && (mask & (1u << (b.group - 1))) != 0)
                target.set(i);
        }
    }
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (target.test(i) && !m_broadcastBlocks.test(i))
            m_blocks[i].zoneState = 0xFF;
        else if (!target.test(i) && m_broadcastBlocks.test(i))
            m_blocks[i].zoneState = 0x00;
    }
    m_broadcastBlocks = target;
}

std::int64_t ControllerModel::randomUs(std::int64_t lowUs, std::int64_t highUs)
{
    return std::uniform_int_distribution<std::int64_t>(lowUs, highUs)(m_random);
}

} // namespace darvent
