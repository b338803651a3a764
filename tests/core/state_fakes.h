// Stand-ins for what the system state reads from other subsystems: a status block held in
// the test, simulation panels shown or hidden at will, and a scenario pass flag.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/protocol/frames.h"
#include "core/state/overview_inputs.h"
#include "core/state/status_block.h"
#include "core/state/status_source.h"
#include "core/state/zone_console.h"

namespace darvent {

class FakeStatusSource final : public StatusSource {
public:
    StatusBlock block{};
    bool fresh = false;
    int substitutions = 0;

    const StatusBlock& statusBlock() const override { return block; }
    bool newStatus() const override { return fresh; }
    void setNewStatus() override { fresh = true; }
    void clearNewStatus() override { fresh = false; }
    void substitute(std::size_t offset, std::uint8_t value) override
    {
        ++substitutions;
        block.at(offset) = value;
    }

    // A frame arrives with this block.
    void deliver(const StatusBlock& b)
    {
        block = b;
        fresh = true;
    }
    void setRecord(int n, BlockRecord r)
    {
        const std::size_t at = 5 * static_cast<std::size_t>(n - 1);
        block[at] = r.address;
        block[at + 1] = r.flags;
        block[at + 2] = r.display;
        block[at + 3] = r.zones;
        block[at + 4] = r.lineChecker;
    }
};

class FakeSimulation final : public ContactSimulation {
public:
    std::optional<std::uint8_t> dk, kcLow, kcHigh, mb;
    std::optional<std::uint8_t> pagingConsole() const override { return dk; }
    std::optional<std::uint8_t> controllerGroups1to8() const override { return kcLow; }
    std::optional<std::uint8_t> controllerGroups9to16() const override { return kcHigh; }
    std::optional<std::uint8_t> modbus() const override { return mb; }
};

class FakeDkPass final : public DkPassFlag {
public:
    bool active = false;
    bool dkPassActive() const override { return active; }
};

// Counts every change notification of the properties it listens to, for as long as it lives.
struct ChangeCounter {
    int changes = 0;
    template <class T>
    void watch(Property<T>& property)
    {
        auto listener = [this](const T&) { ++changes; };
        using Handle = decltype(property.subscribe(listener));
        if constexpr (std::is_void_v<Handle>)
            property.subscribe(listener);
        else
            m_handles.push_back(std::make_shared<Handle>(property.subscribe(listener)));
    }

private:
    std::vector<std::shared_ptr<void>> m_handles;
};

} // namespace darvent
