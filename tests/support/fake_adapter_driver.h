// Scripted stand-ins for the adapter driver and the serial ports: a test lists the adapters
// and their descriptions, queues the byte chunks each open adapter will deliver (one chunk
// per read), sets the status codes of each call, and reads back what was written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/link/adapter_driver.h"
#include "core/link/serial_ports.h"

namespace darvent {

class FakeAdapterDriver : public AdapterDriver {
public:
    struct Adapter {
        std::string description;
        AdapterStatus openStatus = adapter_status::kOk;
        int describeFailures = 0; // describe fails this many times before it succeeds
    };
    using Chunk = std::vector<std::uint8_t>;

    // What the driver lists; countStatus / describe failures as scripted.
    std::vector<Adapter> adapters;
    AdapterStatus countStatus = adapter_status::kOk;
    AdapterStatus divisorStatus = adapter_status::kOk;
    AdapterStatus usbStatus = adapter_status::kOk;
    AdapterStatus flowStatus = adapter_status::kOk;
    AdapterStatus queryStatus = adapter_status::kOk;
    std::uint32_t transmitQueue = 0;

    // Records.
    std::vector<std::string> opened; // descriptions as passed for opening
    std::map<AdapterHandle, std::vector<std::uint16_t>> divisors;
    std::map<AdapterHandle, std::vector<std::pair<std::uint32_t, std::uint32_t>>> usbParameters;
    std::map<AdapterHandle, std::vector<std::vector<int>>> flowControls; // mode, xon, xoff
    std::map<AdapterHandle, std::vector<Chunk>> writes;
    std::vector<AdapterHandle> closed;
    int countCalls = 0;
    int describeCalls = 0;

    // Handles given out so far, in order.
    std::vector<AdapterHandle> handles;

    void queue(AdapterHandle handle, Chunk chunk) { m_receive[handle].push_back(std::move(chunk)); }
    std::size_t queued(AdapterHandle handle) const
    {
        auto it = m_receive.find(handle);
        return it == m_receive.end() ? 0 : it->second.size();
    }
    bool isOpen(AdapterHandle handle) const { return m_open.count(handle) != 0; }

    AdapterStatus countAdapters(std::uint32_t& count) override
    {
        ++countCalls;
        if (countStatus != adapter_status::kOk)
            return countStatus;
        count = static_cast<std::uint32_t>(adapters.size());
        return adapter_status::kOk;
    }

    AdapterStatus describe(std::uint32_t index, std::string& description) override
    {
        ++describeCalls;
        if (index >= adapters.size())
            return adapter_status::kDeviceNotFound;
        Adapter& adapter = adapters[index];
        if (adapter.describeFailures > 0) {
            --adapter.describeFailures;
            return adapter_status::kDeviceNotFound;
        }
        description = adapter.description;
        return adapter_status::kOk;
    }

    AdapterStatus openByDescription(const std::string& description, AdapterHandle& handle) override
    {
        opened.push_back(description);
        for (const Adapter& adapter : adapters) {
            if (adapter.description != description)
                continue;
            if (adapter.openStatus != adapter_status::kOk)
                return adapter.openStatus;
            handle = m_nextHandle++;
            handles.push_back(handle);
            m_open.insert(handle);
            return adapter_status::kOk;
        }
        return adapter_status::kDeviceNotFound;
    }

    AdapterStatus setDivisor(AdapterHandle handle, std::uint16_t divisor) override
    {
        divisors[handle].push_back(divisor);
        return divisorStatus;
    }

    AdapterStatus setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize) override
    {
        usbParameters[handle].emplace_back(inSize, outSize);
        return usbStatus;
    }

    AdapterStatus setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) override
    {
        flowControls[handle].push_back({mode, xon, xoff});
        return flowStatus;
    }

    // The receive queue shows the next scripted chunk, so each read delivers exactly one.
    AdapterStatus getStatus(AdapterHandle handle, AdapterQueues& queues) override
    {
        if (!isOpen(handle))
            return adapter_status::kInvalidHandle;
        if (queryStatus != adapter_status::kOk)
            return queryStatus;
        auto it = m_receive.find(handle);
        queues.receive =
            (it == m_receive.end() || it->second.empty()) ? 0 : static_cast<std::uint32_t>(it->second.front().size());
        queues.transmit = transmitQueue;
        queues.event = 0;
        return adapter_status::kOk;
    }

    AdapterStatus read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override
    {
        got = 0;
        if (!isOpen(handle))
            return adapter_status::kInvalidHandle;
        auto& chunks = m_receive[handle];
        if (chunks.empty())
            return adapter_status::kOk;
        Chunk& chunk = chunks.front();
        got = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(chunk.size()));
        std::copy(chunk.begin(), chunk.begin() + got, buffer);
        chunk.erase(chunk.begin(), chunk.begin() + got);
        if (chunk.empty())
            chunks.pop_front();
        return adapter_status::kOk;
    }

    AdapterStatus write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t& written) override
    {
        if (!isOpen(handle))
            return adapter_status::kInvalidHandle;
        writes[handle].emplace_back(data, data + n);
        written = n;
        return adapter_status::kOk;
    }

    AdapterStatus close(AdapterHandle handle) override
    {
        closed.push_back(handle);
        if (m_open.erase(handle) == 0)
            return adapter_status::kInvalidHandle;
        m_receive.erase(handle);
        return adapter_status::kOk;
    }

private:
    AdapterHandle m_nextHandle = 0x100;
    std::set<AdapterHandle> m_open;
    std::map<AdapterHandle, std::deque<Chunk>> m_receive;
};

class FakeSerialPorts : public SerialPorts {
public:
    std::map<int, PortResult> ports; // unlisted numbers do not open
    PortResult fallback = PortResult::NotOpened;
    std::vector<int> probed;
    int fallbackCalls = 0;

    PortResult probe(int n) override
    {
        probed.push_back(n);
        auto it = ports.find(n);
        return it == ports.end() ? PortResult::NotOpened : it->second;
    }
    PortResult openFallback() override
    {
        ++fallbackCalls;
        return fallback;
    }
};

} // namespace darvent
