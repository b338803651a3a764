// The ModBus poll: Timer_txd_MB sends the read-coils request byte by byte and hands over to
// Timer_rxd_MB, which 200 ms later takes everything the adapter holds, accepts it only as a
// 37-byte answer, and hands back. Keeps the input byte, the answer flag and the count of
// requests since the last answer, and blinks the two ModBus traffic lamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/modbus/modbus_inputs.h"
#include "core/timing/scheduler.h"

namespace darvent {

class ModbusLine;
class ModbusSettings;
class RelayNumberFields;
struct ModbusView;

class ModbusPoller final : public ModbusInputs {
public:
    // Largest single read of the adapter.
    static constexpr std::size_t kReadArea = 65536;

    // Attaches the handlers of Timer_txd_MB, Timer_rxd_MB, Timer_clear_ind_txd_mb and
    // Timer_clear_ind_rxd_mb; the scheduler must already hold the station timers. The line
    // is told to start Timer_txd_MB whenever it reopens, until the poller ends.
    ModbusPoller(Scheduler& scheduler, ModbusLine& line, const ModbusSettings& settings,
                 const RelayNumberFields& relays, ModbusView& view);
    ~ModbusPoller() override;
    ModbusPoller(const ModbusPoller&) = delete;
    ModbusPoller& operator=(const ModbusPoller&) = delete;

    // Every activation of the main window: the poll runs while the adapter is open. (A
    // reconnection that reopens the adapter enables Timer_txd_MB through the line.)
    void startPolling();

    void sendRequest();    // Timer_txd_MB
    void evaluateAnswer(); // Timer_rxd_MB
    void txdLampOff();     // Timer_clear_ind_txd_mb
    void rxdLampOff();     // Timer_clear_ind_rxd_mb

    // The input simulation panel puts its simulated byte in place of the device's; the next
    // valid answer replaces it again.
    void substituteInputByte(std::uint8_t value);

    std::uint8_t inputByte() const override;
    bool answering() const override;
    // Requests sent since the last answer of the right length.
    int missedAnswers() const { return m_missed; }

private:
    ModbusLine& m_line;
    const ModbusSettings& m_settings;
    const RelayNumberFields& m_relays;
    ModbusView& m_view;
    TimerHandle m_txdTimer;
    TimerHandle m_rxdTimer;
    TimerHandle m_txdLampTimer;
    TimerHandle m_rxdLampTimer;
    std::vector<std::uint8_t> m_readArea;
    int m_missed = 0;
};

} // namespace darvent
