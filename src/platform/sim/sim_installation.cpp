/*
 * Keeps the state of the simulated blocks, consoles, contacts and controller entries, applies
 * received command frames to it and builds status frames from it. Callers number things from 1 and
 * the arrays from 0; setters ignore numbers out of range and getters answer them with an empty
 * value. receive gathers bytes and hands each valid frame to apply, which changes the state,
 * answers and then tells the observer. Status frames are built afresh on each call, so a change
 * shows in the next one.
 */
#include "platform/sim/sim_installation.h"

#include "core/protocol/crc8.h"

#include <algorithm>

namespace darvent {

namespace {

constexpr std::int64_t kUsPerMs = 1000;

bool validBlock(int n) { return n >= 1 && n <= SimInstallation::kBlockCount; }
bool validConsole(int k) { return k >= 1 && k <= SimInstallation::kConsoleCount; }

} // namespace

SimInstallation::SimInstallation()
{
    for (int n = 1; n <= 8; ++n) {
        setBlockPresent(n, true);
        // Pairs of blocks share a group: 1 and 2 get group 1, 3 and 4 group 2, up to 7 and 8 in
        // group 4.
        setBlockGroup(n, static_cast<std::uint8_t>((n + 1) / 2));
    }
    setConsolePresent(1, true);
    setConsolePresent(2, true);
}

void SimInstallation::clearInstallation()
{
    // Entries, counters and buffered input keep their values. The broadcast set is reset along
    // with the blocks, or a later updateBroadcast would switch off zones on account of a broadcast
    // from before the clearing.
    m_blocks.fill(SimBlockState{});
    m_consoles.fill(SimConsoleState{});
    m_dkContacts.fill(0);
    m_contactGroups = 0;
    m_broadcastBlocks.reset();
}

const SimBlockState& SimInstallation::block(int n) const
{
    // Static, because a reference is returned and must stay valid after the call.
    static const SimBlockState kNone{};
    return validBlock(n) ? m_blocks[static_cast<std::size_t>(n - 1)] : kNone;
}

void SimInstallation::setBlockPresent(int n, bool present)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].present = present;
}

void SimInstallation::setBlockGroup(int n, std::uint8_t group)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].group = static_cast<std::uint8_t>(group & 0x0F);
}

void SimInstallation::setBatteryFault(int n, bool fault)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].batteryFault = fault;
}

void SimInstallation::setDisplayCode(int n, std::uint8_t code)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].displayCode = code;
}

void SimInstallation::setZoneState(int n, std::uint8_t zones)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].zoneState = zones;
}

void SimInstallation::setLineFault(int n, std::uint8_t mask)
{
    if (validBlock(n))
        m_blocks[static_cast<std::size_t>(n - 1)].lineFault = mask;
}

const SimConsoleState& SimInstallation::console(int k) const
{
    static const SimConsoleState kNone{};
    return validConsole(k) ? m_consoles[static_cast<std::size_t>(k - 1)] : kNone;
}

void SimInstallation::setConsolePresent(int k, bool present)
{
    if (validConsole(k))
        m_consoles[static_cast<std::size_t>(k - 1)].present = present;
}

void SimInstallation::setConsoleFault(int k, bool fault)
{
    if (validConsole(k))
        m_consoles[static_cast<std::size_t>(k - 1)].fault = fault;
}

bool SimInstallation::contactGroup(int g) const
{
    return g >= 1 && g <= kContactGroupCount && (m_contactGroups & (1u << (g - 1))) != 0;
}

void SimInstallation::setContactGroup(int g, bool active)
{
    if (g < 1 || g > kContactGroupCount)
        return;
    // Group 9 is bit 8, 0x0100, and so lands in the high byte that statusBlock sends separately.
    const auto bit = static_cast<std::uint16_t>(1u << (g - 1));
    m_contactGroups =
        active ? static_cast<std::uint16_t>(m_contactGroups | bit) : static_cast<std::uint16_t>(m_contactGroups & ~bit);
}

bool SimInstallation::dkContact(int dk, int contact) const
{
    return contact >= 1 && contact <= kDkContactCount && (dkContacts(dk) & (1u << (contact - 1))) != 0;
}

void SimInstallation::setDkContact(int dk, int contact, bool active)
{
    if (!validConsole(dk) || contact < 1 || contact > kDkContactCount)
        return;
    auto& byte = m_dkContacts[static_cast<std::size_t>(dk - 1)];
    const auto bit = static_cast<std::uint8_t>(1u << (contact - 1));
    byte = active ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

std::uint8_t SimInstallation::dkContacts(int dk) const
{
    // Number 0 is no console and gives 0, so the paging byte of the status is empty while none is
    // selected.
    return validConsole(dk) ? m_dkContacts[static_cast<std::size_t>(dk - 1)] : 0;
}

void SimInstallation::selectConsole(int dk)
{
    // The selection lives in the entry table, where apply also stores received values, so a
    // command for this index replaces it. Only this setter checks the range.
    if (dk >= 0 && dk <= kConsoleCount)
        m_entries[kEntryConsoleSelect] = static_cast<std::uint8_t>(dk);
}

std::uint8_t SimInstallation::entry(int index) const
{
    return index >= 0 && index <= kMaxEntry ? m_entries[static_cast<std::size_t>(index)] : 0;
}

void SimInstallation::setCommandObserver(std::function<void(const SimCommandRecord&)> observer)
{
    m_observer = std::move(observer);
}

std::array<std::uint8_t, kStatusBlockSize> SimInstallation::statusBlock() const
{
    std::array<std::uint8_t, kStatusBlockSize> block{};
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const SimBlockState& b = m_blocks[i];
        if (!b.present)
            continue; // a block that does not answer leaves its record empty
        std::uint8_t* record = &block[status_offset::kBlockRecordSize * i];
        record[0] = static_cast<std::uint8_t>(i + 1);
        // The group takes the low four bits and the battery fault bit 4: group 3 with a fault
        // gives 0x13.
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
        // Absence wins over a fault: a console that is not present reports 0 even if its fault
        // flag is set, otherwise 2 for a fault and 1 for none.
        block[status_offset::kFirstConsole + k] = !c.present ? 0 : (c.fault ? 2 : 1);
    }
    return block;
}

std::array<std::uint8_t, kStatusFrameSize> SimInstallation::statusFrame() const
{
    const std::vector<std::uint8_t> bytes = makeStatusFrame(statusBlock());
    std::array<std::uint8_t, kStatusFrameSize> frame{};
    // std::copy does not check the target, so makeStatusFrame must not return more than
    // kStatusFrameSize bytes.
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

void SimInstallation::receive(const std::uint8_t* data, std::size_t size, std::int64_t atUs,
                              const std::function<void(const CommandFrame&)>& answer)
{
    if (size == 0 || data == nullptr)
        return;
    // A partial frame left from before a long pause is dropped and its bytes counted as rejected,
    // so that it cannot merge with a new frame. A gap of exactly kInputGapUs still continues the
    // old one.
    if (!m_input.empty() && atUs - m_lastInputUs > kInputGapUs) {
        m_rejectedBytes += static_cast<std::uint32_t>(m_input.size());
        m_input.clear();
    }
    m_input.insert(m_input.end(), data, data + size);
    m_lastInputUs = atUs;

    std::size_t pos = 0;
    // A frame is accepted when its index is within 1 to kMaxEntry and its third byte is the CRC of
    // the first two. After a stray 0x00, which is no valid index, one byte is rejected and the
    // frame behind it is found at position 1.
    while (m_input.size() - pos >= kCommandFrameSize) {
        const std::uint8_t index = m_input[pos];
        const std::uint8_t value = m_input[pos + 1];
        if (index >= 1 && index <= kMaxEntry && crc8(&m_input[pos], 2) == m_input[pos + 2]) {
            apply(index, value, atUs, answer);
            pos += kCommandFrameSize;
        } else {
            // Slide by one byte: the next frame may start anywhere after a broken one.
            ++m_rejectedBytes;
            ++pos;
        }
    }
    // Only the examined bytes go; an unfinished tail waits for the next call to complete it.
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<std::ptrdiff_t>(pos));
}

void SimInstallation::apply(std::uint8_t index, std::uint8_t value, std::int64_t atUs,
                            const std::function<void(const CommandFrame&)>& answer)
{
    // The index needs no check here because receive lets through only 1 to kMaxEntry. State is
    // changed before the answer and the observer, so both callbacks find the command already
    // applied.
    m_entries[index] = value;
    ++m_validCommands;
    if (index >= 1 && index <= kBlockCount) {
        // The value is stored for an absent block too; it stays out of the status until the block
        // is present.
        m_blocks[static_cast<std::size_t>(index - 1)].zoneState = value;
    } else if (index == kEntryAll) {
        // Only present blocks follow, and the value acts as a switch: 1 and 200 both give 0xFF.
        for (auto& b : m_blocks)
            if (b.present)
                b.zoneState = value != 0 ? 0xFF : 0x00;
    } else if (index == kEntryHeartbeat) {
        ++m_heartbeats;
        m_lastHeartbeatMs = atUs / kUsPerMs;
    } else if (index == kEntryControlReset) {
        // The entry keeps whatever value was sent, but only 1 counts as a reset.
        if (value == 1)
            ++m_controlResets;
    } else if (index == kEntryAlertMask || index == kEntryBroadcast) {
        // The mask matters as much as the switch, so changing it during a broadcast moves the
        // broadcast to other groups at once.
        updateBroadcast();
    }

    // The acknowledgement has the shape of a command frame with 0x92 in place of the index.
    if (answer)
        answer(makeCommandFrame(kAckFrameType, index));

    const SimCommandRecord record{atUs / kUsPerMs, index, value};
    m_recent.push_back(record);
    // One record is added per command, so removing one is enough to hold the limit; the oldest
    // goes first.
    if (m_recent.size() > kRecentCommandCount)
        m_recent.pop_front();
    if (m_observer)
        m_observer(record);
}

void SimInstallation::updateBroadcast()
{
    std::bitset<kBlockCount> target;
    if (m_entries[kEntryBroadcast] != 0) {
        const std::uint8_t mask = m_entries[kEntryAlertMask];
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            const SimBlockState& b = m_blocks[i];
            // Bit 0 of the mask stands for group 1: a mask of 0x05 selects groups 1 and 3. Groups
            // 0 and 9 to 15 have no bit and are not reached.
            if (b.present && b.group >= 1 && b.group <= 8 && (mask & (1u << (b.group - 1))) != 0)
                target.set(i);
        }
    }
    // Only blocks that join or leave the broadcast change. When the mask goes from 0x01 to 0x03,
    // group 2 turns to 0xFF while group 1 keeps its zones, including any set by a single command
    // meanwhile. Leaving blocks go to 0x00, not to their earlier state.
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (target.test(i) && !m_broadcastBlocks.test(i))
            m_blocks[i].zoneState = 0xFF;
        else if (!target.test(i) && m_broadcastBlocks.test(i))
            m_blocks[i].zoneState = 0x00;
    }
    // Remembered for the next call, which compares against it to find the blocks that join or
    // leave.
    m_broadcastBlocks = target;
}

} // namespace darvent
