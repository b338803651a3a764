// The adapters of the simulated installation, in-process: adapter 0 carries the line to the
// simulated controller, adapter 1 the ModBus line. Used by the demo mode.
#pragma once

#include "core/link/adapter_lines.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/sim_line_peer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace darvent {

class SimSerialLine;

class SimAdapterDriver final : public AdapterLines {
public:
    static constexpr std::size_t kAdapterCount = 2;
    static constexpr std::uint32_t kControllerAdapter = 0;
    static constexpr std::uint32_t kModbusAdapter = 1;
    static constexpr const char* kControllerDescription = "DARVENT KC-5120 (sim)";
    static constexpr const char* kModbusDescription = "DARVENT RS-485 (sim)";
    // Each simulated adapter is one device wherever it is listed.
    static constexpr const char* kControllerIdentity = "DARVENT_KC-5120_SIM0001";
    static constexpr const char* kModbusIdentity = "DARVENT_RS-485_SIM0002";

    // nowMs is the clock both lines run on: a steady clock in the program, virtual time in tests.
    SimAdapterDriver(ControllerModel& model, std::function<std::int64_t()> nowMs);
    // Lines still open go dead.
    ~SimAdapterDriver() override;
    SimAdapterDriver(const SimAdapterDriver&) = delete;
    SimAdapterDriver& operator=(const SimAdapterDriver&) = delete;

    ControllerModel& model() { return m_model; }

    // The device on the ModBus line. Without one the line takes writes and answers nothing.
    void setModbusPeer(SimLinePeer* peer) { m_modbusPeer = peer; }
    SimLinePeer* modbusPeer() const { return m_modbusPeer; }

    // Called after every unplug and plug, the way the system reports a change of devices.
    void setDevicesChangedCallback(std::function<void()> callback) { m_devicesChanged = std::move(callback); }

    // Pulls both adapters out: none is listed, open lines fail with an IO error and stay
    // dead after the adapters come back, bytes on the lines are lost.
    void unplug();
    void plug();
    bool plugged() const { return m_plugged; }

    bool isOpen(std::uint32_t adapter) const;
    // Divisor last set on the adapter's open line, 0 when none was set.
    std::uint16_t divisor(std::uint32_t adapter) const;

    LineResult<AdapterList> listAdapters() override;
    LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) override;

private:
    friend class SimSerialLine;

    const SimSerialLine* liveLine(std::uint32_t adapter) const;
    SimLinePeer* peerOf(std::uint32_t adapter);
    void forget(SimSerialLine* line);

    ControllerModel& m_model;
    std::function<std::int64_t()> m_nowMs;
    SimLinePeer* m_modbusPeer = nullptr;
    std::function<void()> m_devicesChanged;
    bool m_plugged = true;
    std::vector<SimSerialLine*> m_lines; // open, alive or dead
};

// One open line of the simulated adapters.
class SimSerialLine final : public SerialLine {
public:
    SimSerialLine(SimAdapterDriver& driver, std::uint32_t adapter);
    ~SimSerialLine() override;
    SimSerialLine(const SimSerialLine&) = delete;
    SimSerialLine& operator=(const SimSerialLine&) = delete;

    LineResult<void> setRate(LineRate rate) override;
    LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override;
    LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override;
    // Writes reach the peer at once, so nothing is ever left unsent.
    LineResult<std::size_t> unsentBytes() override;

private:
    friend class SimAdapterDriver;

    // The peer of a live line; null on a line without a device, and `error` set on a dead one.
    SimLinePeer* peer(std::optional<LineError>& error);

    SimAdapterDriver* m_driver;
    std::uint32_t m_adapter;
    bool m_alive = true;
    std::uint16_t m_divisor = 0;
};

} // namespace darvent
