// Opens the two USB-to-RS-485 adapters (the controller line and the ModBus line, as the
// discovery assigns them), runs the serial-port probe and the fallback port, reopens the
// adapters after the system reports a change of devices, and keeps trying an adapter that
// would not open or went away until it opens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/link/adapter_discovery.h"
#include "core/link/adapter_lines.h"
#include "core/link/adapter_roles.h"
#include "core/timing/scheduler.h"

namespace darvent {

class Dialogs;
class SerialPorts;
struct LinkView;

inline constexpr std::uint16_t kControllerDivisor = 53; // 57600 setting
inline constexpr int kDefaultModbusBaudIndex = 1;       // "9600"
inline constexpr int kSerialPortCount = 30;             // probe of port numbers 0 ... 29

// Whether a failed call on an open line means the device has gone (pulled out, hung up):
// such a line is dead for good and only a new opening brings it back.
bool lineGone(LineError error);

// Divisor of the ModBus adapter for an item index of SetBaudeRate; none for other indices.
std::optional<std::uint16_t> modbusDivisorForItem(int itemIndex);

class AdapterManager {
public:
    using Pause = std::function<void(int ms)>;

    // Claims the reconnection pause and the adapter retry timers.
    AdapterManager(Scheduler& scheduler, AdapterDiscovery& discovery, SerialPorts& ports, Dialogs& dialogs,
                   LinkView& view, Pause pause, std::function<void()> requestQuit);
    AdapterManager(const AdapterManager&) = delete;
    AdapterManager& operator=(const AdapterManager&) = delete;

    // Once, at main window creation. Blocks through the injected pause for the probe.
    void openAtStartup();

    // The set of devices has changed. Counts at once; a reopening runs as steps of
    // Timer_reconnect and never blocks. Only one reopening exists at a time: an event that
    // arrives while one waits recounts (and closes everything if no adapter is left) but
    // does not start a second; the running one goes on with the new count.
    // An adapter that should be open and is closed (its opening failed, or it went away) is
    // tried once more at every change too.
    void onDevicesChanged();
    bool reconnecting() const { return m_step != Step::Idle; }
    // The end of the program: any reopening and retrying stops and both adapters are closed.
    // The line texts stay as they are.
    void closeAll();

    // A read or write on a line failed. An error that means the device is gone closes that
    // line: its text turns to "не установлено" and it is tried again every 2 s and at each
    // device change until it opens. Any other error leaves the line open.
    void lineFailed(AdapterRole role, LineError error);
    // An adapter that should be open is closed, so the retry timer runs.
    bool retrying() const { return m_retryTimer->enabled(); }

    // Told every time the controller adapter has been opened, at start-up or reopening.
    void setControllerOpenedHandler(std::function<void()> handler) { m_controllerOpened = std::move(handler); }
    // Told every time the ModBus adapter has been opened again after start-up (at start-up
    // its poll waits for the first activation); none while no poll listens.
    void setModbusReopenedHandler(std::function<void()> handler) { m_modbusReopened = std::move(handler); }
    // The start of the silence check, whose owner reads the controller line: run after every
    // opening of an adapter and when the controller line goes down.
    void setSilenceCheckStart(std::function<void()> start) { m_startSilenceCheck = std::move(start); }

    bool controllerOpen() const { return m_controller != nullptr; }
    bool modbusOpen() const { return m_modbus != nullptr; }
    // The open lines; null while closed.
    SerialLine* controllerLine() const { return m_controller.get(); }
    SerialLine* modbusLine() const { return m_modbus.get(); }

    // SetBaudeRate changed: remembered for the next opening, and set at once on the open
    // ModBus adapter (an index without a divisor sets nothing).
    void setModbusBaudIndex(int itemIndex);
    int modbusBaudIndex() const { return m_modbusBaudIndex; }

private:
    enum class Step { Idle, Probe, WaitAdapter0, WaitAdapter1 };

    void report(LineOperation operation, LineError error);
    void portsRefused();
    void showNoAdapter();
    void runFallback();
    void openAdapters(std::size_t count, const AdapterList& listed, bool reopening);
    bool openAs(AdapterRole role, const AdapterEntry& entry, bool reopening);
    void lineDown(AdapterRole role);
    void retryClosed();
    // An adapter the station has tried to open is closed.
    bool anyMissing() const;
    void stopRetry();
    std::unique_ptr<SerialLine>& lineOf(AdapterRole role)
    {
        return role == AdapterRole::Controller ? m_controller : m_modbus;
    }
    void configure(SerialLine& line, std::optional<std::uint16_t> divisor);
    void setRate(SerialLine& line, std::uint16_t divisor);
    void reconnectStep();
    void stopReconnect();
    void startSilenceCheck();

    AdapterDiscovery& m_discovery;
    SerialPorts& m_ports;
    Dialogs& m_dialogs;
    LinkView& m_view;
    Pause m_pause;
    std::function<void()> m_requestQuit;
    std::function<void()> m_controllerOpened;
    std::function<void()> m_modbusReopened;
    std::function<void()> m_startSilenceCheck;
    TimerHandle m_reconnectTimer;
    TimerHandle m_retryTimer;

    std::unique_ptr<SerialLine> m_controller;
    std::unique_ptr<SerialLine> m_modbus;
    int m_modbusBaudIndex = kDefaultModbusBaudIndex;

    // What the station expects of each adapter beyond its open line.
    struct Expectation {
        // The station has tried to open it, so while it is closed it is tried again.
        bool wanted = false;
        // What it was opened or last found under (an identity alone: the remembered adapter,
        // not listed); empty: whatever the discovery assigns to its role.
        AdapterEntry entry;
        // It is closed and the operator has been told (its yellow text, and the box of the
        // first failed opening): further failures of this outage show no box.
        bool down = false;
    };
    std::array<Expectation, 2> m_expected;

    Step m_step = Step::Idle;
    std::size_t m_reconnectCount = 0;
    int m_probePort = 0;
    // A port refused its settings and the program is ending: no further opening.
    bool m_ending = false;
};

} // namespace darvent
