// The adapter driver of the simulated installation, in-process: adapter 0 carries the line
// to the simulated controller, adapter 1 the ModBus line. Used by the demo mode.
#pragma once

#include "core/link/adapter_driver.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/sim_line_peer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace darvent {

class SimAdapterDriver final : public AdapterDriver {
public:
    static constexpr std::uint32_t kAdapterCount = 2;
    static constexpr std::uint32_t kControllerAdapter = 0;
    static constexpr std::uint32_t kModbusAdapter = 1;
    static constexpr const char* kControllerDescription = "DARVENT KC-5120 (sim)";
    static constexpr const char* kModbusDescription = "DARVENT RS-485 (sim)";

    // nowMs is the clock both lines run on: a steady clock in the program, virtual time in tests.
    SimAdapterDriver(ControllerModel& model, std::function<std::int64_t()> nowMs);

    ControllerModel& model() { return m_model; }

    // The device on the ModBus line. Without one the line takes writes and answers nothing.
    void setModbusPeer(SimLinePeer* peer) { m_modbusPeer = peer; }
    SimLinePeer* modbusPeer() const { return m_modbusPeer; }

    // Called after every unplug and plug, the way the system reports a change of devices.
    void setDevicesChangedCallback(std::function<void()> callback) { m_devicesChanged = std::move(callback); }

    // Pulls both adapters out: none is counted, open handles fail with an IO error and stay
    // dead after the adapters come back, bytes on the lines are lost.
    void unplug();
    void plug();
    bool plugged() const { return m_plugged; }

    bool isOpen(std::uint32_t adapter) const;
    // Divisor last set on the adapter's open handle, 0 when none was set.
    std::uint16_t divisor(std::uint32_t adapter) const;

    AdapterStatus countAdapters(std::uint32_t& count) override;
    AdapterStatus describe(std::uint32_t index, std::string& description) override;
    AdapterStatus openByDescription(const std::string& description, AdapterHandle& handle) override;
    AdapterStatus setDivisor(AdapterHandle handle, std::uint16_t divisor) override;
    AdapterStatus setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize) override;
    AdapterStatus setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon,
                                 std::uint8_t xoff) override;
    AdapterStatus getStatus(AdapterHandle handle, AdapterQueues& queues) override;
    AdapterStatus read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override;
    AdapterStatus write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t& written) override;
    AdapterStatus close(AdapterHandle handle) override;

private:
    struct Handle {
        std::uint32_t adapter = 0;
        bool alive = true;
        std::uint16_t divisor = 0;
    };

    // Finds a live handle; the status says why it cannot be used otherwise.
    AdapterStatus lookUp(AdapterHandle handle, Handle*& found);
    SimLinePeer* peerOf(std::uint32_t adapter);

    ControllerModel& m_model;
    std::function<std::int64_t()> m_nowMs;
    SimLinePeer* m_modbusPeer = nullptr;
    std::function<void()> m_devicesChanged;
    bool m_plugged = true;
    std::map<AdapterHandle, Handle> m_handles;
    AdapterHandle m_nextHandle = 0x5100;
};

} // namespace darvent
