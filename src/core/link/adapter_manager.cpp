#include "core/link/adapter_manager.h"

#include <array>

#include "core/link/link_view.h"
#include "core/link/serial_ports.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"

namespace darvent {

namespace {

constexpr int kProbePauseMs = 100;
constexpr int kReconnectDelayMs = 300;
constexpr int kDescribeRetryMs = 100;

Caption white(const char* text) { return Caption{text, colors::kWhite}; }
Caption yellow(const char* text) { return Caption{text, colors::kYellow}; }

// The description as the driver's buffer holds it: up to its first zero byte, at most
// kMaxDescriptionLength characters.
std::string heldDescription(const std::string& raw)
{
    std::string text = raw.substr(0, raw.find('\0'));
    if (text.size() > kMaxDescriptionLength)
        text.resize(kMaxDescriptionLength);
    return text;
}

} // namespace

std::optional<std::uint16_t> modbusDivisorForItem(int itemIndex)
{
    // 3 MHz baud clock: 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200.
    static constexpr std::array<std::uint16_t, 8> kDivisors{624, 312, 208, 156, 78, 54, 53, 26};
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kDivisors.size()))
        return std::nullopt;
    return kDivisors[static_cast<std::size_t>(itemIndex)];
}

std::string adapterErrorMessage(const char* operation, AdapterStatus status)
{
    if (status == adapter_status::kOk)
        return {};
    return std::string(operation) + adapterErrorText(status);
}

AdapterManager::AdapterManager(Scheduler& scheduler, AdapterDriver& driver, SerialPorts& ports, Dialogs& dialogs,
                               LinkView& view, Pause pause, std::function<void()> requestQuit)
    : m_scheduler(scheduler), m_driver(driver), m_ports(ports), m_dialogs(dialogs), m_view(view),
      m_pause(std::move(pause)), m_requestQuit(std::move(requestQuit)), m_reconnectClaim(scheduler.claim(StationTimer::Reconnect, [this] { reconnectStep(); })),
      m_reconnectTimer(*m_reconnectClaim)
{}

bool AdapterManager::report(const char* operation, AdapterStatus status)
{
    if (status == adapter_status::kOk)
        return true;
    m_dialogs.inform(adapterErrorMessage(operation, status), DialogIcon::Error);
    return false;
}

void AdapterManager::portsRefused()
{
    // The program ends over this, so the operator must be able to read it first: the box
    // waits for its OK, and only then is the end requested. Nothing of the link goes on
    // meanwhile or afterwards (a second refusing port would only repeat the box).
    m_ending = true;
    stopReconnect();
    m_dialogs.informAndWait(link_texts::kPortsNotSet, DialogIcon::None);
    if (m_requestQuit)
        m_requestQuit();
}

void AdapterManager::showNoAdapter()
{
    m_view.controllerLinkText.set(yellow(link_texts::kControllerDown));
    m_view.modbusLinkText.set(yellow(link_texts::kModbusDown));
}

void AdapterManager::runFallback()
{
    switch (m_ports.openFallback()) {
    case PortResult::NotOpened:
        showNoAdapter();
        return;
    case PortResult::SettingsRefused:
        // The port stays open and still counts as the controller line's answer.
        portsRefused();
        break;
    case PortResult::Configured:
        break;
    }
    m_view.controllerLinkText.set(white(link_texts::kControllerUp));
}

void AdapterManager::openAtStartup()
{
    m_controllerOpen = false;
    m_modbusOpen = false;
    std::uint32_t count = 0;
    if (!report(adapter_operation::kCount, m_driver.countAdapters(count)))
        return;
    if (count == 0) {
        runFallback();
        return;
    }
    for (int n = 0; n < kSerialPortCount; ++n) {
        if (m_ports.probe(n) == PortResult::SettingsRefused) {
            portsRefused();
            return;
        }
        if (m_pause)
            m_pause(kProbePauseMs);
    }
    openAdapters(count, false);
}

void AdapterManager::openAdapters(std::uint32_t count, bool reopening)
{
    for (std::uint32_t i = 0; i < count && i < 2; ++i) {
        std::string raw;
        if (m_driver.describe(i, raw) != adapter_status::kOk)
            continue;
        const std::string description = heldDescription(raw);
        if (i == 0) {
            if (!openOne(description, m_controllerHandle))
                continue;
            m_controllerOpen = true;
            m_view.controllerLinkText.set(white(link_texts::kControllerUp));
            configure(m_controllerHandle, kControllerDivisor);
            if (m_controllerOpened)
                m_controllerOpened();
        } else {
            // A ModBus adapter still open from before would otherwise be opened twice.
            if (m_modbusOpen) {
                m_driver.close(m_modbusHandle);
                m_modbusOpen = false;
                m_modbusHandle = 0;
            }
            if (!openOne(description, m_modbusHandle))
                continue;
            m_modbusOpen = true;
            m_view.modbusLinkText.set(white(link_texts::kModbusUp));
            configure(m_modbusHandle, modbusDivisorForItem(m_modbusBaudIndex));
            // At start-up the ModBus poll waits for the first activation.
            if (reopening)
                m_scheduler.timer(StationTimer::ModbusRequest).start();
        }
    }
}

bool AdapterManager::openOne(const std::string& description, AdapterHandle& handle)
{
    AdapterHandle opened = 0;
    if (!report(adapter_operation::kOpen, m_driver.openByDescription(description, opened)))
        return false;
    handle = opened;
    return true;
}

void AdapterManager::configure(AdapterHandle handle, std::optional<std::uint16_t> divisor)
{
    // Each failure is shown and the sequence goes on: a half-configured adapter still
    // carries traffic more often than not.
    if (divisor)
        report(adapter_operation::kSetDivisor, m_driver.setDivisor(handle, *divisor));
    report(adapter_operation::kSetUsbParameters, m_driver.setUsbParameters(handle, kUsbTransferSize, kUsbTransferSize));
    report(adapter_operation::kSetFlowControl, m_driver.setFlowControl(handle, kFlowNone, kXonChar, kXoffChar));
    m_scheduler.timer(StationTimer::SilenceCheck).start();
}

void AdapterManager::setModbusBaudIndex(int itemIndex)
{
    m_modbusBaudIndex = itemIndex;
    const auto divisor = modbusDivisorForItem(itemIndex);
    if (m_modbusOpen && divisor)
        report(adapter_operation::kSetDivisor, m_driver.setDivisor(m_modbusHandle, *divisor));
}

AdapterStatus AdapterManager::queryController(AdapterQueues& queues)
{
    if (!m_controllerOpen)
        return adapter_status::kInvalidHandle;
    return m_driver.getStatus(m_controllerHandle, queues);
}

AdapterStatus AdapterManager::readController(std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got)
{
    got = 0;
    if (!m_controllerOpen)
        return adapter_status::kInvalidHandle;
    return m_driver.readWaiting(m_controllerHandle, buffer, n, got);
}

AdapterStatus AdapterManager::queryModbus(AdapterQueues& queues)
{
    if (!m_modbusOpen)
        return adapter_status::kInvalidHandle;
    return m_driver.getStatus(m_modbusHandle, queues);
}

void AdapterManager::onDevicesChanged()
{
    if (m_ending)
        return;
    std::uint32_t count = 0;
    if (!report(adapter_operation::kCount, m_driver.countAdapters(count)))
        return;
    if (count == 0) {
        // Nothing left to wait for: a reopening in progress ends here.
        showNoAdapter();
        closeAll();
        return;
    }
    if (m_controllerOpen)
        return;
    m_reconnectCount = count;
    if (reconnecting())
        return; // the waiting reopening picks up the new count
    m_step = Step::Probe;
    m_probePort = 0;
    m_reconnectTimer.setInterval(kReconnectDelayMs);
    m_reconnectTimer.start();
}

void AdapterManager::closeAll()
{
    stopReconnect();
    if (m_controllerHandle != 0)
        m_driver.close(m_controllerHandle);
    if (m_modbusHandle != 0)
        m_driver.close(m_modbusHandle);
    m_controllerHandle = 0;
    m_modbusHandle = 0;
    m_controllerOpen = false;
    m_modbusOpen = false;
}

void AdapterManager::stopReconnect()
{
    m_step = Step::Idle;
    m_reconnectTimer.stop();
}

void AdapterManager::reconnectStep()
{
    if (m_step == Step::Probe) {
        // Pause only after ports that opened: one timer step per pause.
        while (m_probePort < kSerialPortCount) {
            const PortResult result = m_ports.probe(m_probePort++);
            if (result == PortResult::NotOpened)
                continue;
            if (result == PortResult::SettingsRefused) {
                portsRefused();
                return;
            }
            m_reconnectTimer.setInterval(kProbePauseMs);
            return;
        }
        m_step = Step::WaitAdapter0;
    }
    std::string ignored;
    if (m_step == Step::WaitAdapter0) {
        if (m_driver.describe(0, ignored) != adapter_status::kOk) {
            m_reconnectTimer.setInterval(kDescribeRetryMs);
            return;
        }
        m_step = Step::WaitAdapter1;
    }
    if (m_step == Step::WaitAdapter1) {
        // A single adapter has no second one to wait for.
        if (m_reconnectCount >= 2 && m_driver.describe(1, ignored) != adapter_status::kOk) {
            m_reconnectTimer.setInterval(kDescribeRetryMs);
            return;
        }
    }
    const std::uint32_t count = m_reconnectCount;
    stopReconnect();
    openAdapters(count, true);
}

} // namespace darvent
