// Finds and opens the two USB-to-RS-485 adapters (index 0: the controller line, index 1:
// the ModBus line), runs the serial-port probe and the fallback port, and reopens the
// adapters after the system reports a change of devices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/link/adapter_driver.h"
#include "core/timing/scheduler.h"

namespace darvent {

class Dialogs;
class SerialPorts;
struct LinkView;

// Operation names shown in front of the driver's error text.
namespace adapter_operation {
inline constexpr const char* kCount = "GetFTDeviceCount";
inline constexpr const char* kOpen = "Open_USB_Device_By_Device_Description";
inline constexpr const char* kSetDivisor = "FT_SetDivisor";
inline constexpr const char* kSetUsbParameters = "FT_SetUSBParameters ";
inline constexpr const char* kSetFlowControl = "FT_SetFlowControl";
} // namespace adapter_operation

inline constexpr std::uint16_t kControllerDivisor = 53; // 57600 setting
inline constexpr std::uint32_t kUsbTransferSize = 1024;
inline constexpr std::uint8_t kXonChar = 0x10; // the installation's choice, not the usual 0x11
inline constexpr std::uint8_t kXoffChar = 0x13;
inline constexpr int kDefaultModbusBaudIndex = 1; // "9600"
inline constexpr int kSerialPortCount = 30;       // probe of port numbers 0 ... 29

// Divisor of the ModBus adapter for an item index of SetBaudeRate; none for other indices.
std::optional<std::uint16_t> modbusDivisorForItem(int itemIndex);

// "operation name" + the driver's error text; empty for success.
std::string adapterErrorMessage(const char* operation, AdapterStatus status);

class AdapterManager {
public:
    using Pause = std::function<void(int ms)>;

    // Claims the reconnection pause timer.
    AdapterManager(Scheduler& scheduler, AdapterDriver& driver, SerialPorts& ports, Dialogs& dialogs, LinkView& view,
                   Pause pause, std::function<void()> requestQuit);
    AdapterManager(const AdapterManager&) = delete;
    AdapterManager& operator=(const AdapterManager&) = delete;

    // Once, at main window creation. Blocks through the injected pause for the probe.
    void openAtStartup();

    // The set of devices has changed. Counts at once; a reopening runs as steps of
    // Timer_reconnect and never blocks. Only one reopening exists at a time: an event that
    // arrives while one waits recounts (and closes everything if no adapter is left) but
    // does not start a second; the running one goes on with the new count.
    void onDevicesChanged();
    bool reconnecting() const { return m_step != Step::Idle; }
    // The end of the program: any reopening stops and both adapters are closed. The line
    // texts stay as they are.
    void closeAll();

    // Told every time the controller adapter has been opened, at start-up or reopening.
    void setControllerOpenedHandler(std::function<void()> handler) { m_controllerOpened = std::move(handler); }

    bool controllerOpen() const { return m_controllerOpen; }
    bool modbusOpen() const { return m_modbusOpen; }
    AdapterHandle controllerHandle() const { return m_controllerHandle; }
    AdapterHandle modbusHandle() const { return m_modbusHandle; }

    // SetBaudeRate changed: remembered for the next opening, and set at once on the open
    // ModBus adapter (an index without a divisor sets nothing).
    void setModbusBaudIndex(int itemIndex);
    int modbusBaudIndex() const { return m_modbusBaudIndex; }

    // Status query of an adapter; fails with "invalid handle" while that adapter is closed.
    AdapterStatus queryController(AdapterQueues& queues);
    AdapterStatus queryModbus(AdapterQueues& queues);
    // What the controller adapter holds now, at most n bytes; "invalid handle" while closed.
    AdapterStatus readController(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got);

private:
    enum class Step { Idle, Probe, WaitAdapter0, WaitAdapter1 };

    bool report(const char* operation, AdapterStatus status);
    void portsRefused();
    void showNoAdapter();
    void runFallback();
    void openAdapters(std::uint32_t count, bool reopening);
    bool openOne(const std::string& description, AdapterHandle& handle);
    void configure(AdapterHandle handle, std::optional<std::uint16_t> divisor);
    void reconnectStep();
    void stopReconnect();

    Scheduler& m_scheduler;
    AdapterDriver& m_driver;
    SerialPorts& m_ports;
    Dialogs& m_dialogs;
    LinkView& m_view;
    Pause m_pause;
    std::function<void()> m_requestQuit;
    std::function<void()> m_controllerOpened;
    TimerHandle m_reconnectClaim;
    Timer& m_reconnectTimer;

    bool m_controllerOpen = false;
    bool m_modbusOpen = false;
    AdapterHandle m_controllerHandle = 0;
    AdapterHandle m_modbusHandle = 0;
    int m_modbusBaudIndex = kDefaultModbusBaudIndex;

    Step m_step = Step::Idle;
    std::uint32_t m_reconnectCount = 0;
    int m_probePort = 0;
    // A port refused its settings and the program is ending: no further opening.
    bool m_ending = false;
};

} // namespace darvent
