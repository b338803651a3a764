// The simulated adapters with a tap between them and the station: every receive poll on
// the controller line is followed into the frame ledger, and the receive buffer is sampled
// at the start of every poll.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/link/controller_link.h"
#include "core/shell/key_state.h"
#include "core/timing/scheduler.h"
#include "frame_ledger.h"
#include "platform/sim/sim_adapter_driver.h"

namespace darvent {

// No key is ever down. The receive poll asks for the hidden panels' keys right before it
// turns to the line, so the question marks the instant of a poll.
class PollMarkingKeys final : public KeyState {
public:
    explicit PollMarkingKeys(const ManualScheduler& scheduler) : m_scheduler(scheduler) {}
    bool isDown(Key) const override
    {
        m_pollAt = m_scheduler.now();
        return false;
    }
    bool wasPressedSinceLastQuery(Key) override { return false; }
    std::int64_t pollAt() const { return m_pollAt; }

private:
    const ManualScheduler& m_scheduler;
    mutable std::int64_t m_pollAt = -1;
};

class LineTap final : public AdapterDriver {
public:
    LineTap(SimAdapterDriver& inner, ControllerModel& model, const PollMarkingKeys& keys,
            const ManualScheduler& scheduler)
        : m_inner(inner), m_model(model), m_keys(keys), m_scheduler(scheduler)
    {
        m_model.setFrameArrivalObserver([this](const SimFrameArrival& a) { m_ledger.frameArrived(a); });
    }
    ~LineTap() override { m_model.setFrameArrivalObserver({}); }

    // The link whose flags and buffer the tap reads; set once the station exists.
    void attach(ControllerLink& link) { m_link = &link; }

    const FrameLedger& ledger() const { return m_ledger; }
    std::size_t maxPendingBytes() const { return m_maxPending; }
    std::uint64_t polls() const { return m_polls; }

    AdapterStatus countAdapters(std::uint32_t& count) override { return m_inner.countAdapters(count); }
    AdapterStatus describe(std::uint32_t index, std::string& description) override
    {
        return m_inner.describe(index, description);
    }
    AdapterStatus openByDescription(const std::string& description, AdapterHandle& handle) override
    {
        const AdapterStatus s = m_inner.openByDescription(description, handle);
        if (s == adapter_status::kOk && description == SimAdapterDriver::kControllerDescription) {
            m_controller = handle;
            m_ledger.opened();
        }
        return s;
    }
    AdapterStatus setDivisor(AdapterHandle handle, std::uint16_t divisor) override
    {
        return m_inner.setDivisor(handle, divisor);
    }
    AdapterStatus setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize) override
    {
        return m_inner.setUsbParameters(handle, inSize, outSize);
    }
    AdapterStatus setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) override
    {
        return m_inner.setFlowControl(handle, mode, xon, xoff);
    }
    AdapterStatus getStatus(AdapterHandle handle, AdapterQueues& queues) override
    {
        const AdapterStatus s = m_inner.getStatus(handle, queues);
        // The first look at the controller line in a poll's instant is the poll's own.
        if (handle == m_controller && m_link && m_keys.pollAt() == m_scheduler.now() &&
            m_lastPollQuery != m_scheduler.now()) {
            m_lastPollQuery = m_scheduler.now();
            ++m_polls;
            m_maxPending = std::max(m_maxPending, m_link->receiver().pendingBytes());
            if (s == adapter_status::kOk && queues.receive == 0)
                m_ledger.paused();
        }
        return s;
    }
    AdapterStatus read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override
    {
        if (handle != m_controller || !m_link)
            return m_inner.read(handle, buffer, n, got);
        // Only the receive poll reads the controller line.
        const bool awaiting = m_link->awaitingAck();
        const bool fresh = m_link->newStatus();
        const std::uint64_t start = m_model.outputTaken();
        const AdapterStatus s = m_inner.read(handle, buffer, n, got);
        if (s == adapter_status::kOk) {
            if (got == 0)
                m_ledger.paused();
            else
                m_ledger.read(start, start + got, buffer, awaiting, fresh);
        }
        return s;
    }
    AdapterStatus write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t& written) override
    {
        return m_inner.write(handle, data, n, written);
    }
    AdapterStatus close(AdapterHandle handle) override
    {
        if (handle == m_controller)
            m_controller = 0;
        return m_inner.close(handle);
    }

private:
    SimAdapterDriver& m_inner;
    ControllerModel& m_model;
    const PollMarkingKeys& m_keys;
    const ManualScheduler& m_scheduler;
    ControllerLink* m_link = nullptr;
    AdapterHandle m_controller = 0;
    FrameLedger m_ledger;
    std::int64_t m_lastPollQuery = -1;
    std::size_t m_maxPending = 0;
    std::uint64_t m_polls = 0;
};

} // namespace darvent
