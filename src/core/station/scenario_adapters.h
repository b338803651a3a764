// How the scenario engine meets the other subsystems (the player and the journal's
// vocabulary serve it directly): the contact bytes of the status block and the ModBus
// device, the message selectors that follow the playlist, and what the system state reads of the run
// (console choice, simulated contacts, the paging-console pass).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/audio/message_selector.h"
#include "core/modbus/modbus_link.h"
#include "core/scenario/scenarios.h"
#include "core/state/overview_inputs.h"
#include "core/state/status_source.h"
#include "core/state/zone_console.h"

namespace darvent {

// The contact bytes: the status block of the controller's last frame and the ModBus
// device's input byte; the BROADCAST lamp of the zone console.
class StationScenarioInputs final : public ScenarioInputs {
public:
    StationScenarioInputs(StatusSource& status, ModbusInput& modbus, std::function<bool()> broadcastOn)
        : m_status(status), m_modbus(modbus), m_broadcastOn(std::move(broadcastOn))
    {}
    std::uint8_t statusByte(std::size_t offset) const override
    {
        const auto& block = m_status.statusBlock();
        return offset < block.size() ? block[offset] : 0;
    }
    void substituteStatusByte(std::size_t offset, std::uint8_t value) override { m_status.substitute(offset, value); }
    std::uint8_t modbusInputByte() const override { return m_modbus.inputByte(); }
    bool broadcastOn() const override { return m_broadcastOn && m_broadcastOn(); }

private:
    StatusSource& m_status;
    ModbusInput& m_modbus;
    std::function<bool()> m_broadcastOn;
};

// The ModBus device's input byte as the overview and the scenarios read it; the simulated
// byte takes its place until the device's next answer.
class PollerModbusInput final : public ModbusInput {
public:
    explicit PollerModbusInput(ModbusLink& modbus) : m_modbus(modbus) {}
    std::uint8_t inputByte() const override { return m_modbus.inputs().inputByte(); }
    void substitute(std::uint8_t value) override { m_modbus.poller().substituteInputByte(value); }

private:
    ModbusLink& m_modbus;
};

// The 128 message selectors follow the playlist's length.
class ScenarioMessageSelectors final : public MessageSelectors {
public:
    explicit ScenarioMessageSelectors(ScenarioTables& tables) : m_tables(tables) {}
    void setMessageCount(int count) override { m_tables.setMessageCount(count); }
    void clearMessages() override
    {
        m_tables.setMessageCount(0);
        m_tables.setMessageMissing({});
    }
    void setMissingMessages(const std::vector<bool>& missing) override { m_tables.setMessageMissing(missing); }

private:
    ScenarioTables& m_tables;
};

// What the overview and the zone console read of the scenario engine.
class ScenarioStateFeeds final : public AlertSourceChoice, public ContactSimulation, public DkPassFlag {
public:
    explicit ScenarioStateFeeds(const Scenarios& scenarios) : m_s(scenarios) {}
    int alertSourceItem() const override { return m_s.view().alertSourceIndex.get(); }
    std::optional<std::uint8_t> pagingConsole() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedDk()) : std::nullopt;
    }
    std::optional<std::uint8_t> controllerGroups1to8() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedKc() & 0xFF) : std::nullopt;
    }
    std::optional<std::uint8_t> controllerGroups9to16() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedKc() >> 8) : std::nullopt;
    }
    std::optional<std::uint8_t> modbus() const override
    {
        return shown() ? std::optional<std::uint8_t>(m_s.simulation().simulatedMb()) : std::nullopt;
    }
    bool dkPassActive() const override { return m_s.engine().dkPassInProgress(); }

private:
    bool shown() const { return m_s.simulation().simulationPanelsVisible.get(); }
    const Scenarios& m_s;
};

} // namespace darvent
