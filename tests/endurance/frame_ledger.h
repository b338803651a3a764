// What the station's receive path owes the controller: from the bytes the simulated
// controller put into the adapter and from what each receive poll took, which status frames
// the link must accept. The rules are the link's own, stated from the line's side:
//   - a frame counts only when every one of its 337 bytes was read (a pulled-out adapter
//     loses what it held);
//   - a reception taken while an acknowledgement is awaited is dropped whole, with every
//     frame it carried a part of;
//   - a frame is looked for only where the line shows a boundary: the first byte after the
//     adapter opened, the first byte after a poll that found nothing, the byte right after
//     an awaited acknowledgement read whole on its own, or the byte right after a frame that
//     was taken;
//   - a frame that completes while fresh status still waits to be drawn goes unchecked.
// Every frame that arrived whole lands in exactly one of the counts below.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/protocol/crc8.h"
#include "core/protocol/frames.h"
#include "platform/sim/controller_model.h"

namespace darvent {

class FrameLedger {
public:
    struct Counts {
        std::uint64_t arrivedWhole = 0; // every byte read by the station
        std::uint64_t cut = 0;          // bytes lost with a pulled-out adapter
        std::uint64_t duringAck = 0;    // part of a reception dropped while an acknowledgement was awaited
        std::uint64_t offBoundary = 0;  // not at a boundary the line showed
        std::uint64_t throttled = 0;    // completed while fresh status waited to be drawn
        std::uint64_t owed = 0;         // the rest: the link must accept each of these
        std::uint64_t owedNoisy = 0;    // of those, frames noise cut into whose first 337 bytes still pass
    };

    // The simulated controller's report: the frame's bytes are all in the adapter now.
    void frameArrived(const SimFrameArrival& arrival) { m_pending.push_back(arrival); }
    // The controller adapter was opened.
    void opened() { m_boundary = true; }
    // A receive poll found no bytes.
    void paused() { m_boundary = true; }
    // A receive poll took the stream bytes [start, end), which are `bytes`; what the link's
    // flags were as it did.
    void read(std::uint64_t start, std::uint64_t end, const std::uint8_t* bytes, bool awaitingAck, bool freshStatus)
    {
        if (start != m_position) {
            // Bytes in between were never read: every frame that began before is cut.
            while (!m_pending.empty() && m_pending.front().first < start) {
                ++m_counts.cut;
                m_pending.pop_front();
            }
        }
        m_reads.push_back(Read{start, end, awaitingAck, m_boundary});
        m_boundary =
            awaitingAck && end - start == kCommandFrameSize && bytes[0] == kAckFrameType && crc8(bytes, 2) == bytes[2];
        m_position = end;
        bool fresh = freshStatus;
        while (!m_pending.empty() && m_pending.front().first + kStatusFrameSize <= end) {
            decide(m_pending.front(), fresh);
            m_pending.pop_front();
        }
        // A frame still to be decided began at most one frame length back.
        while (!m_reads.empty() && m_reads.front().end + 2 * kStatusFrameSize < m_position)
            m_reads.pop_front();
    }

    const Counts& counts() const { return m_counts; }
    // Set when the ledger met something its rules do not cover; the test fails on it.
    const std::string& inconsistency() const { return m_inconsistency; }

private:
    struct Read {
        std::uint64_t start;
        std::uint64_t end;
        bool awaitingAck;
        bool boundaryBefore;
    };

    void decide(const SimFrameArrival& frame, bool& fresh)
    {
        const std::uint64_t end = frame.first + kStatusFrameSize;
        ++m_counts.arrivedWhole;
        bool duringAck = false;
        const Read* opening = nullptr;
        std::uint64_t covered = frame.first;
        for (const Read& r : m_reads) {
            if (r.end <= frame.first || r.start >= end)
                continue;
            if (r.start > covered)
                break;
            covered = r.end;
            duringAck = duringAck || r.awaitingAck;
            if (r.start <= frame.first && frame.first < r.end)
                opening = &r;
        }
        if (!opening || covered < end) {
            m_inconsistency = "no contiguous reads cover the frame at " + std::to_string(frame.first);
            return;
        }
        if (duringAck) {
            ++m_counts.duringAck;
            return;
        }
        const bool boundary =
            (opening->start == frame.first && opening->boundaryBefore) || frame.first == m_lastTakenEnd;
        if (!boundary) {
            ++m_counts.offBoundary;
            return;
        }
        m_lastTakenEnd = end;
        if (fresh) {
            ++m_counts.throttled;
            fresh = false;
            return;
        }
        ++m_counts.owed;
        m_counts.owedNoisy += frame.noisy ? 1 : 0;
        fresh = true;
    }

    std::deque<SimFrameArrival> m_pending;
    std::deque<Read> m_reads;
    std::uint64_t m_position = 0;
    std::uint64_t m_lastTakenEnd = ~std::uint64_t{0};
    bool m_boundary = true;
    Counts m_counts;
    std::string m_inconsistency;
};

} // namespace darvent
