#include "core/link/adapter_manager.h"

#include <algorithm>
#include <array>

#include "core/link/link_view.h"
#include "core/link/serial_ports.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

namespace {

constexpr int kProbePauseMs = 100;
constexpr int kDescribeRetryMs = 100;

Caption white(const char* text) { return Caption{text, colors::kWhite}; }
Caption yellow(const char* text) { return Caption{text, colors::kYellow}; }

// The description as the adapter's buffer holds it: up to its first zero byte, at most
// kMaxDescriptionLength characters.
std::string heldDescription(const std::string& raw)
{
    std::string text = raw.substr(0, raw.find('\0'));
    if (text.size() > kMaxDescriptionLength)
        text.resize(kMaxDescriptionLength);
    return text;
}

} // namespace

bool lineGone(LineError error) { return error == LineError::IoError || error == LineError::DeviceNotFound; }

std::optional<std::uint16_t> modbusDivisorForItem(int itemIndex)
{
    // 3 MHz baud clock: 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200.
    static constexpr std::array<std::uint16_t, 8> kDivisors{624, 312, 208, 156, 78, 54, 53, 26};
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kDivisors.size()))
        return std::nullopt;
    return kDivisors[static_cast<std::size_t>(itemIndex)];
}

AdapterManager::AdapterManager(Scheduler& scheduler, AdapterDiscovery& discovery, SerialPorts& ports, Dialogs& dialogs,
                               LinkView& view, Pause pause, std::function<void()> requestQuit)
    : m_discovery(discovery), m_ports(ports), m_dialogs(dialogs), m_view(view), m_pause(std::move(pause)),
      m_requestQuit(std::move(requestQuit)),
      m_reconnectTimer(scheduler.claim(StationTimer::Reconnect, [this] { reconnectStep(); })),
      m_retryTimer(scheduler.claim(StationTimer::AdapterRetry, [this] { retryClosed(); }))
{}

void AdapterManager::report(LineOperation operation, LineError error)
{
    m_dialogs.inform(lineErrorText(operation, error), DialogIcon::Error);
}

void AdapterManager::portsRefused()
{
    // The program ends over this, so the operator must be able to read it first: the box
    // waits for its OK, and only then is the end requested. Nothing of the link goes on
    // meanwhile or afterwards (a second refusing port would only repeat the box).
    m_ending = true;
    stopReconnect();
    stopRetry();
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
    const LineResult<AdapterList> listed = m_discovery.list();
    if (!listed) {
        // Nothing could even be counted: both lines are down until a retry lists and opens
        // them, as for adapters that would not open.
        report(LineOperation::ListAdapters, listed.error());
        for (std::size_t i = 0; i < m_expected.size(); ++i) {
            m_expected[i].wanted = true;
            m_expected[i].entry = {};
            lineDown(static_cast<AdapterRole>(i));
        }
        return;
    }
    const std::size_t count = listed->size();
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
    // The probe took seconds: the adapters are opened as they are listed now; one gone
    // meanwhile is tried again until it is back.
    const LineResult<AdapterList> now = m_discovery.list();
    openAdapters(count, now ? *now : AdapterList{}, false);
}

void AdapterManager::openAdapters(std::size_t count, const AdapterList& listed, bool reopening)
{
    const RoleTable table = m_discovery.roles(listed);
    std::size_t served = 0;
    for (const AdapterRole role : kAdapterRoles)
        served += table.of(role).index ? 1 : 0;
    // Adapters counted at first that are gone by now: their roles are waited for.
    std::size_t gone = std::min<std::size_t>(count, 2) > served ? std::min<std::size_t>(count, 2) - served : 0;
    for (const AdapterRole role : kAdapterRoles) {
        Expectation& expected = m_expected[static_cast<std::size_t>(role)];
        const RoleAssignment& assigned = table.of(role);
        if (!assigned.index) {
            // Its remembered adapter is missing (no new one takes its place), or one counted
            // has gone: tried again until one serves. A line still open stays as it is.
            const std::string& remembered = m_discovery.remembered().of(role);
            if (remembered.empty()) {
                if (gone == 0)
                    continue;
                --gone;
            }
            expected.wanted = true;
            if (!lineOf(role)) {
                expected.entry = {std::nullopt, remembered};
                lineDown(role);
            }
            continue;
        }
        const AdapterEntry& entry = listed[*assigned.index];
        expected.wanted = true;
        if (!entry.description) {
            // Counted, but not describable by now: tried again until it opens. A line still
            // open from before stays as it is.
            if (!lineOf(role)) {
                expected.entry = {std::nullopt, entry.identity};
                lineDown(role);
            }
            continue;
        }
        // The same adapter, still open: a reopening leaves it be.
        if (lineOf(role) && !entry.identity.empty() && entry.identity == expected.entry.identity)
            continue;
        // A ModBus adapter still open from before would otherwise be opened twice.
        if (role == AdapterRole::Modbus)
            m_modbus.reset();
        if (!openAs(role, {heldDescription(*entry.description), entry.identity}, reopening))
            lineDown(role);
    }
    if (!anyMissing())
        stopRetry();
}

bool AdapterManager::anyMissing() const
{
    return (m_expected[0].wanted && !m_controller) || (m_expected[1].wanted && !m_modbus);
}

bool AdapterManager::openAs(AdapterRole role, const AdapterEntry& entry, bool reopening)
{
    Expectation& expected = m_expected[static_cast<std::size_t>(role)];
    expected.entry = entry;
    LineResult<std::unique_ptr<SerialLine>> opened = m_discovery.open(entry);
    if (!opened) {
        // Only the first failure of an outage is shown: a retry every 2 s would bury the
        // operator in boxes, and the line's yellow text already says it is down.
        if (!expected.down)
            report(LineOperation::Open, opened.error());
        return false;
    }
    expected.down = false;
    m_discovery.opened(role, entry.identity);
    if (role == AdapterRole::Controller) {
        m_controller = std::move(*opened);
        m_view.controllerLinkText.set(white(link_texts::kControllerUp));
        configure(*m_controller, kControllerDivisor);
        if (m_controllerOpened)
            m_controllerOpened();
    } else {
        m_modbus = std::move(*opened);
        m_view.modbusLinkText.set(white(link_texts::kModbusUp));
        configure(*m_modbus, modbusDivisorForItem(m_modbusBaudIndex));
        // At start-up the ModBus poll waits for the first activation.
        if (reopening && m_modbusReopened)
            m_modbusReopened();
    }
    return true;
}

void AdapterManager::lineDown(AdapterRole role)
{
    m_expected[static_cast<std::size_t>(role)].down = true;
    if (role == AdapterRole::Controller) {
        m_view.controllerLinkText.set(yellow(link_texts::kControllerDown));
        // Nothing arrives on a closed line: the silence check says so as it would for a
        // silent one, caption and lamp.
        startSilenceCheck();
    } else {
        m_view.modbusLinkText.set(yellow(link_texts::kModbusDown));
    }
    // Enabling an enabled timer changes nothing, so a second line going down keeps the
    // first one's pace.
    if (!m_ending)
        m_retryTimer->start();
}

void AdapterManager::lineFailed(AdapterRole role, LineError error)
{
    std::unique_ptr<SerialLine>& line = lineOf(role);
    if (!line || !lineGone(error))
        return;
    // The descriptor of a vanished device never comes back to life: a device that returns
    // is a new one, reached only by opening it again.
    line.reset();
    lineDown(role);
}

void AdapterManager::retryClosed()
{
    if (m_ending || reconnecting())
        return; // a reopening under way opens what it can itself
    std::optional<LineResult<AdapterList>> listed;
    RoleTable table;
    for (const AdapterRole role : kAdapterRoles) {
        const Expectation& expected = m_expected[static_cast<std::size_t>(role)];
        if (!expected.wanted || lineOf(role))
            continue;
        if (!listed) {
            listed = m_discovery.list();
            if (*listed)
                table = m_discovery.roles(**listed);
        }
        std::optional<AdapterEntry> entry;
        if (const RoleAssignment& assigned = table.of(role); *listed && assigned.index) {
            const AdapterEntry& candidate = (**listed)[*assigned.index];
            // An adapter without an identity is told from the other line's only by its place,
            // so one that was opened under a description is looked for under it again.
            if (candidate.description && (!candidate.identity.empty() || !expected.entry.description))
                entry = AdapterEntry{heldDescription(*candidate.description), candidate.identity};
        }
        // Not listed (yet): what it was opened or remembered under, which may be back by now.
        if (!entry && (expected.entry.description || !expected.entry.identity.empty()))
            entry = expected.entry;
        if (entry)
            (void)openAs(role, *entry, true);
    }
    if (!anyMissing())
        stopRetry();
}

void AdapterManager::stopRetry() { m_retryTimer->stop(); }

void AdapterManager::configure(SerialLine& line, std::optional<std::uint16_t> divisor)
{
    // A refused rate is shown and the opening goes on: the line keeps the rate it had, which
    // still carries traffic more often than not.
    if (divisor)
        setRate(line, *divisor);
    startSilenceCheck();
}

void AdapterManager::startSilenceCheck()
{
    if (m_startSilenceCheck)
        m_startSilenceCheck();
}

void AdapterManager::setRate(SerialLine& line, std::uint16_t divisor)
{
    if (const LineResult<void> set = line.setRate(LineRate{divisor}); !set)
        report(LineOperation::SetRate, set.error());
}

void AdapterManager::setModbusBaudIndex(int itemIndex)
{
    m_modbusBaudIndex = itemIndex;
    const auto divisor = modbusDivisorForItem(itemIndex);
    if (m_modbus && divisor)
        setRate(*m_modbus, *divisor);
}

void AdapterManager::onDevicesChanged()
{
    if (m_ending)
        return;
    const LineResult<AdapterList> listed = m_discovery.list();
    if (!listed) {
        report(LineOperation::ListAdapters, listed.error());
        return;
    }
    const std::size_t count = listed->size();
    if (count == 0) {
        // Nothing left to wait for: a reopening in progress ends here. The texts say both
        // lines are down, so no later failure to reopen them shows a box.
        showNoAdapter();
        stopReconnect();
        m_controller.reset();
        m_modbus.reset();
        // The retry also finds an adapter whose return the system does not announce.
        for (Expectation& expected : m_expected) {
            expected.down = true;
            if (expected.wanted)
                m_retryTimer->start();
        }
        return;
    }
    if (m_controller) {
        // Only a lost or unopened ModBus adapter can be waiting for this change.
        retryClosed();
        return;
    }
    m_reconnectCount = count;
    if (reconnecting())
        return; // the waiting reopening picks up the new count
    m_step = Step::Probe;
    m_probePort = 0;
    // The first step waits the timer's own period after the change.
    m_reconnectTimer->setInterval(timerEntry(StationTimer::Reconnect).intervalMs);
    m_reconnectTimer->start();
}

void AdapterManager::closeAll()
{
    stopReconnect();
    stopRetry();
    for (Expectation& expected : m_expected)
        expected.wanted = false;
    m_controller.reset();
    m_modbus.reset();
}

void AdapterManager::stopReconnect()
{
    m_step = Step::Idle;
    m_reconnectTimer->stop();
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
            m_reconnectTimer->setInterval(kProbePauseMs);
            return;
        }
        m_step = Step::WaitAdapter0;
    }
    // An adapter counted at the change may not tell its description yet: wait for it, one
    // look at the list per step.
    const LineResult<AdapterList> listed = m_discovery.list();
    const auto described = [&](std::size_t i) {
        return listed && i < listed->size() && (*listed)[i].description.has_value();
    };
    if (m_step == Step::WaitAdapter0) {
        if (!described(0)) {
            m_reconnectTimer->setInterval(kDescribeRetryMs);
            return;
        }
        m_step = Step::WaitAdapter1;
    }
    if (m_step == Step::WaitAdapter1) {
        // A single adapter has no second one to wait for.
        if (m_reconnectCount >= 2 && !described(1)) {
            m_reconnectTimer->setInterval(kDescribeRetryMs);
            return;
        }
    }
    const std::size_t count = m_reconnectCount;
    stopReconnect();
    openAdapters(count, listed ? *listed : AdapterList{}, true);
}

} // namespace darvent
