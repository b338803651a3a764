// The simulated adapters with a tap between them and the station: every receive poll on
// the controller line is followed into the frame ledger, and the receive buffer is sampled
// at the start of every poll.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/link/controller_link.h"
#include "core/shell/key_state.h"
#include "frame_ledger.h"
#include "platform/sim/sim_adapter_driver.h"

namespace darvent {

// No key is ever down.
class KeysNeverDown final : public KeyState {
public:
    bool isDown(Key) const override { return false; }
    bool wasPressedSinceLastQuery(Key) override { return false; }
};

class LineTap final : public AdapterLines {
public:
    LineTap(SimAdapterDriver& inner, ControllerModel& model) : m_inner(inner), m_model(model)
    {
        m_model.setFrameArrivalObserver([this](const SimFrameArrival& a) { m_ledger.frameArrived(a); });
    }
    ~LineTap() override { m_model.setFrameArrivalObserver({}); }

    // The link whose flags and buffer the tap reads; set once the station exists.
    void attach(const ControllerLink& link) { m_link = &link; }

    const FrameLedger& ledger() const { return m_ledger; }
    std::size_t maxPendingBytes() const { return m_maxPending; }
    std::uint64_t polls() const { return m_polls; }

    LineResult<AdapterList> listAdapters() override { return m_inner.listAdapters(); }
    LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) override
    {
        LineResult<std::unique_ptr<SerialLine>> opened = m_inner.open(entry);
        const bool controller = entry.identity.empty() ? entry.description == SimAdapterDriver::kControllerDescription
                                                       : entry.identity == SimAdapterDriver::kControllerIdentity;
        if (!opened || !controller)
            return opened;
        m_ledger.opened();
        return std::unique_ptr<SerialLine>(std::make_unique<ControllerLine>(*this, std::move(*opened)));
    }

private:
    // Only the receive poll reads the controller line: each read is one poll.
    class ControllerLine final : public SerialLine {
    public:
        ControllerLine(LineTap& tap, std::unique_ptr<SerialLine> inner) : m_tap(tap), m_inner(std::move(inner)) {}

        LineResult<void> setRate(LineRate rate) override { return m_inner->setRate(rate); }
        LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override { return m_inner->write(bytes); }
        LineResult<std::size_t> unsentBytes() override { return m_inner->unsentBytes(); }
        LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override
        {
            const ControllerLink* link = m_tap.m_link;
            if (!link)
                return m_inner->readWaiting(into);
            ++m_tap.m_polls;
            m_tap.m_maxPending = std::max(m_tap.m_maxPending, link->receiver().pendingBytes());
            const bool awaiting = link->awaitingAck();
            const bool fresh = link->newStatus();
            const std::uint64_t start = m_tap.m_model.outputTaken();
            const LineResult<std::size_t> got = m_inner->readWaiting(into);
            if (got) {
                if (*got == 0)
                    m_tap.m_ledger.paused();
                else
                    m_tap.m_ledger.read(start, start + *got, into.data(), awaiting, fresh);
            }
            return got;
        }

    private:
        LineTap& m_tap;
        std::unique_ptr<SerialLine> m_inner;
    };

    SimAdapterDriver& m_inner;
    ControllerModel& m_model;
    const ControllerLink* m_link = nullptr;
    FrameLedger m_ledger;
    std::size_t m_maxPending = 0;
    std::uint64_t m_polls = 0;
};

} // namespace darvent
