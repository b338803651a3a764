// Scripted stand-ins for the adapters and the serial ports: a test lists the adapters with
// their descriptions and identities, queues the byte chunks each open line will deliver (one chunk per
// read), scripts the failures of each call, and reads back what was written. Every opening
// gets an id of its own, so a test can tell a reopened line from the one before.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/link/adapter_lines.h"
#include "core/link/serial_ports.h"

namespace darvent {

class FakeAdapterDriver : public AdapterLines {
public:
    using LineId = std::uint32_t; // 0: no line
    struct Adapter {
        std::string description;
        std::optional<LineError> openError = std::nullopt;
        int describeFailures = 0; // listed without its description this many times
        std::string identity = {};
    };
    using Chunk = std::vector<std::uint8_t>;

    // What the driver lists, and the failures as scripted.
    std::vector<Adapter> adapters;
    std::optional<LineError> listError;
    std::optional<LineError> rateError;
    std::optional<LineError> readError;
    std::optional<LineError> unsentError;
    std::size_t unsent = 0; // bytes every line reports as not yet sent
    // Lines whose every read, write and unsent count fails with this error from now on, as
    // the line of a device that has gone.
    std::map<LineId, LineError> deadLines;
    // Lines whose reads alone fail with this error.
    std::map<LineId, LineError> readErrors;
    // What the next writes on a line do, in order: how many bytes the line takes (at most
    // all of them), or an error. Once they are used up every write takes all.
    std::map<LineId, std::deque<LineResult<std::size_t>>> nextWrites;

    // Records.
    std::vector<std::string> opened;           // descriptions as passed for opening ("" for none)
    std::vector<std::string> openedIdentities; // identities as passed, in the same order
    std::map<LineId, std::vector<std::uint16_t>> divisors;
    std::map<LineId, std::vector<Chunk>> writes; // the bytes of each write that took any
    std::vector<LineId> closed;
    int listCalls = 0;
    // Lines given out so far, in order.
    std::vector<LineId> lines;

    FakeAdapterDriver() = default;
    FakeAdapterDriver(const FakeAdapterDriver&) = delete;
    FakeAdapterDriver& operator=(const FakeAdapterDriver&) = delete;
    ~FakeAdapterDriver() override
    {
        for (auto& [id, line] : m_lines)
            line->m_driver = nullptr;
    }

    void queue(LineId id, Chunk chunk) { m_receive[id].push_back(std::move(chunk)); }
    std::size_t queued(LineId id) const
    {
        auto it = m_receive.find(id);
        return it == m_receive.end() ? 0 : it->second.size();
    }
    bool isOpen(LineId id) const { return m_lines.count(id) != 0; }
    // The id of a line this driver opened and that is still open; 0 for any other.
    LineId idOf(const SerialLine* line) const
    {
        for (const auto& [id, open] : m_lines)
            if (open == line)
                return id;
        return 0;
    }

    LineResult<AdapterList> listAdapters() override
    {
        ++listCalls;
        if (listError)
            return *listError;
        AdapterList list;
        for (Adapter& adapter : adapters) {
            if (adapter.describeFailures > 0) {
                --adapter.describeFailures;
                list.push_back({std::nullopt, adapter.identity});
            } else {
                list.push_back({adapter.description, adapter.identity});
            }
        }
        return list;
    }

    // As the real driver: an identity opens exactly that adapter, a description the first of
    // that description not yet open; an adapter already open does not open again.
    LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) override
    {
        opened.push_back(entry.description.value_or(""));
        openedIdentities.push_back(entry.identity);
        // Open lines by the adapter they were opened on; adapters alike in both are told
        // apart only by how many of them are open.
        std::map<std::pair<std::string, std::string>, int> open;
        for (const auto& [id, line] : m_lines)
            ++open[{line->m_description, line->m_identity}];
        bool listed = false;
        for (const Adapter& adapter : adapters) {
            const bool match =
                entry.identity.empty() ? entry.description == adapter.description : entry.identity == adapter.identity;
            if (!match)
                continue;
            listed = true;
            if (int& taken = open[{adapter.description, adapter.identity}]; taken > 0) {
                --taken;
                continue;
            }
            if (adapter.openError)
                return *adapter.openError;
            const LineId id = m_nextId++;
            lines.push_back(id);
            return std::unique_ptr<SerialLine>(
                std::make_unique<Line>(*this, id, adapter.description, adapter.identity));
        }
        return listed ? LineError::DeviceNotOpened : LineError::DeviceNotFound;
    }
    // The identity of the adapter an open line was opened on.
    std::string identityOf(LineId id) const
    {
        const auto it = m_lines.find(id);
        return it == m_lines.end() ? std::string{} : it->second->m_identity;
    }

private:
    class Line final : public SerialLine {
    public:
        Line(FakeAdapterDriver& driver, LineId id, std::string description, std::string identity)
            : m_driver(&driver), m_id(id), m_description(std::move(description)), m_identity(std::move(identity))
        {
            driver.m_lines[id] = this;
        }
        ~Line() override
        {
            if (!m_driver)
                return;
            m_driver->closed.push_back(m_id);
            m_driver->m_lines.erase(m_id);
            m_driver->m_receive.erase(m_id);
        }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        LineResult<void> setRate(LineRate rate) override
        {
            m_driver->divisors[m_id].push_back(rate.divisor);
            if (m_driver->rateError)
                return *m_driver->rateError;
            return {};
        }
        LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override
        {
            if (const auto dead = m_driver->deadLines.find(m_id); dead != m_driver->deadLines.end())
                return dead->second;
            if (const auto failing = m_driver->readErrors.find(m_id); failing != m_driver->readErrors.end())
                return failing->second;
            if (m_driver->readError)
                return *m_driver->readError;
            auto& chunks = m_driver->m_receive[m_id];
            if (chunks.empty())
                return std::size_t{0};
            Chunk& chunk = chunks.front();
            const std::size_t got = std::min(into.size(), chunk.size());
            std::copy(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got), into.begin());
            chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
            if (chunk.empty())
                chunks.pop_front();
            return got;
        }
        LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override
        {
            if (const auto dead = m_driver->deadLines.find(m_id); dead != m_driver->deadLines.end())
                return dead->second;
            std::size_t taken = bytes.size();
            auto& script = m_driver->nextWrites[m_id];
            if (!script.empty()) {
                const LineResult<std::size_t> scripted = script.front();
                script.pop_front();
                if (!scripted)
                    return scripted.error();
                taken = std::min(*scripted, bytes.size());
            }
            if (taken > 0)
                m_driver->writes[m_id].emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            return taken;
        }
        LineResult<std::size_t> unsentBytes() override
        {
            if (const auto dead = m_driver->deadLines.find(m_id); dead != m_driver->deadLines.end())
                return dead->second;
            if (m_driver->unsentError)
                return *m_driver->unsentError;
            return m_driver->unsent;
        }

    private:
        friend class FakeAdapterDriver;
        FakeAdapterDriver* m_driver;
        LineId m_id;
        std::string m_description;
        std::string m_identity;
    };

    LineId m_nextId = 0x100;
    std::map<LineId, Line*> m_lines;
    std::map<LineId, std::deque<Chunk>> m_receive;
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
