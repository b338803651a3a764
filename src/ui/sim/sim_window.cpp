/*
 * Puts switches over a simulated installation and polls it for read-outs. A switch writes to the
 * model, the driver or the ModBus device at once, from its own signal handler. In the other
 * direction the load methods copy model state into the switches with signals blocked, so that
 * showing a state does not set it again. The DK address and the block number act as selectors: one
 * set of widgets serves many consoles or blocks, and handlers read the selector at the moment of
 * the click. A timer drives `refresh()`, which updates lamps, counters and the command log.
 */
#include "ui/sim/sim_window.h"

#include "platform/sim/modbus_device_model.h"

#include "ui/widgets.h"
#include "ui/window_fit.h"

#include <QCheckBox>

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace darvent {

namespace {

const QColor kLampOff(128, 128, 128);
const QColor kLampOn(0, 255, 0);

// The selectors depend on the code: `#SimWindow` matches the window's object name, and
// `[fault="true"]` matches the dynamic property that `makeToggle` sets. Renaming either one drops
// the rule without an error.
const char* kStyle = R"(
QWidget#SimWindow { background-color: rgb(79, 79, 79); }
QWidget { color: white; }
QGroupBox { border: 1px solid rgb(40, 40, 40); border-radius: 3px; margin-top: 16px; padding: 6px; font-weight: bold; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
QPushButton { background-color: rgb(128, 128, 128); color: black; border: 1px solid rgb(30, 30, 30);
              border-radius: 3px; min-height: 20px; padding: 2px 6px; }
QPushButton:checked { background-color: rgb(0, 255, 0); }
QPushButton[fault="true"]:checked { background-color: rgb(255, 0, 0); color: white; }
QSpinBox, QPlainTextEdit { background-color: rgb(45, 45, 45); color: rgb(0, 255, 0); border: 1px solid rgb(30, 30, 30); }
QCheckBox::indicator:checked { background-color: rgb(0, 255, 0); border: 1px solid rgb(30, 30, 30); }
QCheckBox::indicator:unchecked { background-color: rgb(128, 128, 128); border: 1px solid rgb(30, 30, 30); }
)";

// A lamp-like toggle: grey when off, lime when on, red when on for a fault switch.
QPushButton* makeToggle(const QString& name, const QString& text, bool fault, QWidget* parent)
{
    // The button is checkable, so handlers connect to `toggled`, which also fires when code
    // changes the state; code that only displays a state has to block signals first.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The caption must stay whole when the window is narrow.
    button->setMinimumWidth(std::max(38, button->fontMetrics().horizontalAdvance(text) + 20));
    // Set while the button is being made, before it is shown: a style sheet does not follow later
    // changes of a dynamic property unless the widget is polished again.
    if (fault)
        button->setProperty("fault", true);
    return button;
}

// Gives the log a readable name for a command's index. Block numbers are tested first, then the
// single entries; an index outside both still gets a text, so a log line is never left without a
// name.
QString entryName(int index)
{
    if (index >= 1 && index <= ControllerModel::kBlockCount)
        return QStringLiteral("зоны ZB%1").arg(index);
    switch (index) {
    case 90:
        return QStringLiteral("сброс управления");
    case 91:
        return QStringLiteral("линия ModBus");
    case 92:
        return QStringLiteral("группы KC");
    case 95:
        return QStringLiteral("ВСЕ");
    case 96:
        return QStringLiteral("пульс");
    case 97:
        return QStringLiteral("пульт DK");
    case 98:
        return QStringLiteral("маска групп");
    case 99:
        return QStringLiteral("выбор блоков");
    case 100:
        return QStringLiteral("адрес KC");
    case 101:
        return QStringLiteral("трансляция");
    default:
        return QStringLiteral("не используется");
    }
}

} // namespace

// The driver and the model are held by reference and the ModBus device by plain pointer, none of
// them owned, so all must outlive the window. The boxes are built first, because the load methods
// and `refresh()` use the widgets without checking for null.
SimWindow::SimWindow(SimAdapterDriver& driver, ControllerModel& model, QWidget* parent, ModbusDeviceModel* modbus)
    : QWidget(parent, Qt::Window), m_driver(driver), m_model(model), m_modbus(modbus)
{
    setObjectName("SimWindow");
    setWindowTitle(QStringLiteral("Имитатор установки DARVENT 5000"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the dark grey of the window would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(kStyle);

    auto* grid = new QGridLayout(this);
    grid->addWidget(buildDkBox(), 0, 0);
    grid->addWidget(buildKcBox(), 1, 0);
    grid->addWidget(buildBlockBox(), 2, 0);
    grid->addWidget(buildConsoleBox(), 0, 1, 2, 1);
    grid->addWidget(buildLineBox(), 2, 1);
    // The command box is the last row in both layouts: row 4 below the ModBus box, or row 3 when
    // there is no such device and no box for it.
    if (m_modbus) {
        grid->addWidget(buildModbusBox(), 3, 0, 1, 2);
        grid->addWidget(buildCommandBox(), 4, 0, 1, 2);
    } else {
        grid->addWidget(buildCommandBox(), 3, 0, 1, 2);
    }

    // Gives the switches the model's present state for the first console and the first block, plus
    // all consoles.
    loadDkContacts();
    loadBlock();
    loadConsoles();

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName("SimRefreshTimer");
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &SimWindow::refresh);
    m_refreshTimer->start();
    // Fills the read-outs at once; otherwise they would stay empty until the timer first fires,
    // half a second later.
    refresh();
    new WindowScaler(this);
}

// One row of contact buttons serves every console address. The spin box says whose contacts they
// are, and a change of address reloads the row from the model.
QWidget* SimWindow::buildDkBox()
{
    auto* box = new QGroupBox(QStringLiteral("Контакты пульта DK-5230"), this);
    box->setObjectName("SimDkBox");
    auto* layout = new QHBoxLayout(box);
    m_dkAddress = new QSpinBox(box);
    m_dkAddress->setObjectName("SimDkAddress");
    m_dkAddress->setRange(1, ControllerModel::kConsoleCount);
    m_dkAddress->setPrefix(QStringLiteral("Адрес "));
    layout->addWidget(m_dkAddress);
    for (int k = 1; k <= ControllerModel::kDkContactCount; ++k) {
        QPushButton* button = makeToggle(QStringLiteral("SimDkContact%1").arg(k), QString::number(k), false, box);
        // The address is read when the button is toggled, not captured here; only the contact
        // number `k` is fixed for the button.
        connect(button, &QPushButton::toggled, this,
                [this, k](bool on) { m_model.setDkContact(m_dkAddress->value(), k, on); });
        // Contacts count from 1 in the model and on the captions, from 0 in the array. The other
        // button arrays are shifted the same way.
        m_dkContacts[static_cast<std::size_t>(k - 1)] = button;
        layout->addWidget(button);
    }
    m_dkSelected = new QLabel(box);
    m_dkSelected->setObjectName("SimDkSelected");
    layout->addWidget(m_dkSelected);
    layout->addStretch();
    connect(m_dkAddress, &QSpinBox::valueChanged, this, &SimWindow::loadDkContacts);
    return box;
}

QWidget* SimWindow::buildKcBox()
{
    auto* box = new QGroupBox(QStringLiteral("Группы контактов KC-5120"), this);
    box->setObjectName("SimKcBox");
    auto* layout = new QGridLayout(box);
    for (int g = 1; g <= ControllerModel::kContactGroupCount; ++g) {
        QPushButton* button = makeToggle(QStringLiteral("SimKcGroup%1").arg(g), QString::number(g), false, box);
        // Checked before the signal is connected, so taking over the model's state does not write
        // to it.
        button->setChecked(m_model.contactGroup(g));
        connect(button, &QPushButton::toggled, this, [this, g](bool on) { m_model.setContactGroup(g, on); });
        m_kcGroups[static_cast<std::size_t>(g - 1)] = button;
        // Eight to a row: group 8 lands in row 0, column 7, and group 9 starts row 1 at column 0.
        layout->addWidget(button, (g - 1) / 8, (g - 1) % 8);
    }
    return box;
}

// The widgets here edit the block picked in the number box, and each handler asks `currentBlock()`
// when it runs. The signals are connected at the end, when all the widgets exist.
QWidget* SimWindow::buildBlockBox()
{
    auto* box = new QGroupBox(QStringLiteral("Блок ZB"), this);
    box->setObjectName("SimBlockBox");
    auto* column = new QVBoxLayout(box);
    auto* top = new QHBoxLayout;
    auto* layout = new QGridLayout;
    column->addLayout(top);
    column->addLayout(layout);

    m_blockNumber = new QSpinBox(box);
    m_blockNumber->setObjectName("SimBlockNumber");
    m_blockNumber->setRange(1, ControllerModel::kBlockCount);
    m_blockNumber->setPrefix(QStringLiteral("ZB"));
    top->addWidget(m_blockNumber);

    m_blockPresent = new QCheckBox(QStringLiteral("Подключён"), box);
    m_blockPresent->setObjectName("SimBlockPresent");
    m_blockPresent->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_blockPresent);

    m_blockBattery = makeToggle("SimBlockBattery", QStringLiteral("Неисправность АКБ"), true, box);
    top->addWidget(m_blockBattery);

    m_blockGroup = new QSpinBox(box);
    m_blockGroup->setObjectName("SimBlockGroup");
    // The ranges of this box and of the display code below fit eight bits, so the casts to
    // `std::uint8_t` in the handlers lose nothing.
    m_blockGroup->setRange(0, 15);
    m_blockGroup->setPrefix(QStringLiteral("Группа "));
    top->addWidget(m_blockGroup);

    m_blockDisplay = new QSpinBox(box);
    m_blockDisplay->setObjectName("SimBlockDisplay");
    m_blockDisplay->setRange(0, 255);
    m_blockDisplay->setDisplayIntegerBase(16);
    m_blockDisplay->setPrefix(QStringLiteral("Индикация 0x"));
    top->addWidget(m_blockDisplay);
    top->addStretch();

    auto* lines = new QLabel(QStringLiteral("Обрыв линии:"), box);
    layout->addWidget(lines, 0, 0);
    auto* zones = new QLabel(QStringLiteral("Зоны SP:"), box);
    layout->addWidget(zones, 1, 0);
    for (int k = 1; k <= 8; ++k) {
        QPushButton* fault = makeToggle(QStringLiteral("SimBlockLineFault%1").arg(k), QString::number(k), true, box);
        // The model takes the whole fault mask, so one button reads it, changes its own bit and
        // writes it back. With mask 0x01, pressing button 3 adds bit 0x04 and gives 0x05;
        // releasing it gives 0x01 again. The casts are needed because `|` and `~` work on int.
        connect(fault, &QPushButton::toggled, this, [this, k](bool on) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (k - 1));
            const std::uint8_t mask = m_model.block(currentBlock()).lineFault;
            m_model.setLineFault(currentBlock(),
                                 on ? static_cast<std::uint8_t>(mask | bit) : static_cast<std::uint8_t>(mask & ~bit));
        });
        m_lineFaults[static_cast<std::size_t>(k - 1)] = fault;
        layout->addWidget(fault, 0, k);

        // Lamps have no handler: they only show the zone state, which `refresh()` reads from the
        // model.
        auto* lamp = new Lamp(QStringLiteral("SimBlockZone%1").arg(k), box);
        lamp->setColor(kLampOff);
        m_zoneLamps[static_cast<std::size_t>(k - 1)] = lamp;
        layout->addWidget(lamp, 1, k, Qt::AlignCenter);
    }

    // Connected late on purpose: `setRange` above moved the number from 0 to 1, and a connection
    // made before it would have run `loadBlock()` while the other widgets were still null.
    connect(m_blockNumber, &QSpinBox::valueChanged, this, &SimWindow::loadBlock);
    connect(m_blockPresent, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setBlockPresent(currentBlock(), on); });
    connect(m_blockBattery, &QPushButton::toggled, this,
            [this](bool on) { m_model.setBatteryFault(currentBlock(), on); });
    connect(m_blockGroup, &QSpinBox::valueChanged, this,
            [this](int g) { m_model.setBlockGroup(currentBlock(), static_cast<std::uint8_t>(g)); });
    connect(m_blockDisplay, &QSpinBox::valueChanged, this,
            [this](int code) { m_model.setDisplayCode(currentBlock(), static_cast<std::uint8_t>(code)); });
    return box;
}

// Each console has its own row with both switches, so unlike the contact and block boxes this one
// needs no selector, and the handlers capture the console number itself.
QWidget* SimWindow::buildConsoleBox()
{
    auto* box = new QGroupBox(QStringLiteral("Пульты VL/DK"), this);
    box->setObjectName("SimConsoleBox");
    auto* layout = new QGridLayout(box);
    for (int k = 1; k <= ControllerModel::kConsoleCount; ++k) {
        auto* name = new QLabel(QStringLiteral("VL/DK%1").arg(k), box);
        layout->addWidget(name, k - 1, 0);
        QPushButton* present =
            makeToggle(QStringLiteral("SimConsolePresent%1").arg(k), QStringLiteral("Подключён"), false, box);
        QPushButton* fault =
            makeToggle(QStringLiteral("SimConsoleFault%1").arg(k), QStringLiteral("Неисправен"), true, box);
        connect(present, &QPushButton::toggled, this, [this, k](bool on) { m_model.setConsolePresent(k, on); });
        connect(fault, &QPushButton::toggled, this, [this, k](bool on) { m_model.setConsoleFault(k, on); });
        m_consolePresent[static_cast<std::size_t>(k - 1)] = present;
        m_consoleFault[static_cast<std::size_t>(k - 1)] = fault;
        layout->addWidget(present, k - 1, 1);
        layout->addWidget(fault, k - 1, 2);
    }
    return box;
}

// Silence and noise are states of the model, while unplugging goes to the adapter driver. Only the
// unplug button is read back later, in `refresh()`.
QWidget* SimWindow::buildLineBox()
{
    auto* box = new QGroupBox(QStringLiteral("Линия связи"), this);
    box->setObjectName("SimLineBox");
    auto* layout = new QVBoxLayout(box);
    m_silent = makeToggle("SimSilent", QStringLiteral("Контроллер молчит"), true, box);
    m_garbage = makeToggle("SimGarbage", QStringLiteral("Помехи на линии"), true, box);
    m_unplug = makeToggle("SimUnplug", QStringLiteral("Адаптеры отключены"), true, box);
    connect(m_silent, &QPushButton::toggled, this, [this](bool on) { m_model.setSilent(on); });
    connect(m_garbage, &QPushButton::toggled, this, [this](bool on) { m_model.setGarbage(on); });
    connect(m_unplug, &QPushButton::toggled, this, [this](bool on) {
        // The station's reconnection runs inside these calls, through the device-change callback.
        if (on)
            m_driver.unplug();
        else
            m_driver.plug();
    });
    layout->addWidget(m_silent);
    layout->addWidget(m_garbage);
    layout->addWidget(m_unplug);
    layout->addStretch();
    return box;
}

// Uses `m_modbus` without a check, so it may be called only when the window was given a ModBus
// device; the constructor tests for that.
QWidget* SimWindow::buildModbusBox()
{
    auto* box = new QGroupBox(QStringLiteral("Прибор ModBus"), this);
    box->setObjectName("SimMbBox");
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("Реле:"), box));
    // The relays the demo's ModBus groups read (relay numbers 1 ... 8).
    for (int relay = 1; relay <= 8; ++relay) {
        QPushButton* button = makeToggle(QStringLiteral("SimMbRelay%1").arg(relay), QString::number(relay), false, box);
        button->setChecked(m_modbus->coil(relay));
        connect(button, &QPushButton::toggled, this, [this, relay](bool on) { m_modbus->setCoil(relay, on); });
        layout->addWidget(button);
    }
    QPushButton* silent = makeToggle("SimMbSilent", QStringLiteral("Прибор молчит"), true, box);
    connect(silent, &QPushButton::toggled, this, [this](bool on) { m_modbus->setSilent(on); });
    layout->addWidget(silent);
    // Illegal data address (exception code 2) to every request while pressed.
    QPushButton* exception = makeToggle("SimMbException", QStringLiteral("Ответ-исключение"), true, box);
    // Releasing the button sends 0 in place of the code, which ends the forced answer.
    connect(exception, &QPushButton::toggled, this,
            [this](bool on) { m_modbus->setForcedException(on ? std::uint8_t{2} : std::uint8_t{0}); });
    layout->addWidget(exception);
    layout->addStretch();
    return box;
}

QWidget* SimWindow::buildCommandBox()
{
    auto* box = new QGroupBox(QStringLiteral("Принятые кодограммы"), this);
    box->setObjectName("SimCommandBox");
    auto* layout = new QVBoxLayout(box);
    m_summary = new QLabel(box);
    m_summary->setObjectName("SimLinkSummary");
    m_commandLog = new QPlainTextEdit(box);
    m_commandLog->setObjectName("SimCommandLog");
    m_commandLog->setReadOnly(true);
    // Once the limit is reached the text widget drops its oldest line for each new one. The limit
    // equals the model's own count of recent commands.
    m_commandLog->setMaximumBlockCount(static_cast<int>(ControllerModel::kRecentCommandCount));
    m_commandLog->setMinimumHeight(120);
    layout->addWidget(m_summary);
    layout->addWidget(m_commandLog);
    return box;
}

// The spin box keeps this between 1 and `kBlockCount`, so callers pass it to the model without a
// range check.
int SimWindow::currentBlock() const { return m_blockNumber->value(); }

// Runs at start and whenever the address changes. The blocker is needed because `setChecked` emits
// `toggled`, whose handler would write the contact to the model again.
void SimWindow::loadDkContacts()
{
    const int dk = m_dkAddress->value();
    for (int k = 1; k <= ControllerModel::kDkContactCount; ++k) {
        QPushButton* button = m_dkContacts[static_cast<std::size_t>(k - 1)];
        const QSignalBlocker block(button);
        button->setChecked(m_model.dkContact(dk, k));
    }
}

// Shows the newly chosen block in the shared widgets. All of them are blocked while they change,
// since their handlers write to the current block. The zone lamps are not set here; the next
// `refresh()` repaints them for the new block.
void SimWindow::loadBlock()
{
    const SimBlockState& b = m_model.block(currentBlock());
    const QSignalBlocker b1(m_blockPresent);
    const QSignalBlocker b2(m_blockBattery);
    const QSignalBlocker b3(m_blockGroup);
    const QSignalBlocker b4(m_blockDisplay);
    m_blockPresent->setChecked(b.present);
    m_blockBattery->setChecked(b.batteryFault);
    m_blockGroup->setValue(b.group);
    m_blockDisplay->setValue(b.displayCode);
    for (int k = 1; k <= 8; ++k) {
        QPushButton* fault = m_lineFaults[static_cast<std::size_t>(k - 1)];
        const QSignalBlocker block(fault);
        // Bit 0 belongs to button 1: a mask of 0x05 checks buttons 1 and 3 and clears the rest.
        fault->setChecked((b.lineFault & (1u << (k - 1))) != 0);
    }
}

// Called once, from the constructor: with a row for each console there is no selection whose
// change would call for a reload.
void SimWindow::loadConsoles()
{
    for (int k = 1; k <= ControllerModel::kConsoleCount; ++k) {
        const SimConsoleState& c = m_model.console(k);
        QPushButton* present = m_consolePresent[static_cast<std::size_t>(k - 1)];
        QPushButton* fault = m_consoleFault[static_cast<std::size_t>(k - 1)];
        const QSignalBlocker b1(present);
        const QSignalBlocker b2(fault);
        present->setChecked(c.present);
        fault->setChecked(c.fault);
    }
}

// Called by the constructor and then by the timer. It covers what can change without a click in
// this window: zones, the selected console, the adapter state, the counters and the log.
void SimWindow::refresh()
{
    const SimBlockState& b = m_model.block(currentBlock());
    // A zone state of 0x81 lights lamps 1 and 8.
    for (int k = 1; k <= 8; ++k)
        m_zoneLamps[static_cast<std::size_t>(k - 1)]->setColor((b.zoneState & (1u << (k - 1))) ? kLampOn : kLampOff);

    const int selected = m_model.selectedConsole();
    m_dkSelected->setText(selected == 0 ? QStringLiteral("Станция: источник откл")
                                        : QStringLiteral("Станция: источник DK %1").arg(selected));
    {
        // The button follows the driver's real state. Without the blocker, correcting it would
        // fire `toggled` and plug or unplug the adapters from within a refresh.
        const QSignalBlocker block(m_unplug);
        m_unplug->setChecked(!m_driver.plugged());
    }

    m_summary->setText(QStringLiteral("Кодограмм: %1   Пульс: %2   Сбросов: %3   Кадров состояния: %4")
                           .arg(m_model.validCommandCount())
                           .arg(m_model.lastHeartbeatValue())
                           .arg(m_model.controlResetCount())
                           .arg(m_model.statusFramesSent()));

    // Only the frames that came since the last refresh are appended; the log keeps the
    // last few itself, so nothing is laid out again.
    const auto& recent = m_model.recentCommands();
    // The total count tells how many commands are new, the list how many can still be read. With 3
    // new ones the last 3 entries are appended; if 25 came and the list holds 20, all 20 are
    // appended and the other 5 are skipped. This relies on the newest entries being at the end.
    const std::size_t fresh =
        std::min<std::size_t>(recent.size(), static_cast<std::size_t>(m_model.validCommandCount() - m_shownCommands));
    // Leaving here also leaves the cursor alone, so the operator can scroll back while no commands
    // arrive.
    if (fresh == 0)
        return;
    // Set to the total, not raised by `fresh`, so commands that were skipped do not count as new
    // next time.
    m_shownCommands = m_model.validCommandCount();
    for (std::size_t i = recent.size() - fresh; i < recent.size(); ++i) {
        const SimCommandRecord& r = recent[i];
        // Keeps the time within its minute: 125042 ms becomes 5042 and is printed as 05.042.
        const std::int64_t ms = r.timeMs % 60'000;
        m_commandLog->appendPlainText(QStringLiteral("%1.%2  [%3] %4 = %5")
                                          .arg(ms / 1000, 2, 10, QLatin1Char('0'))
                                          .arg(ms % 1000, 3, 10, QLatin1Char('0'))
                                          .arg(r.index)
                                          .arg(entryName(r.index))
                                          .arg(r.value));
    }
    // Appending scrolls only when the view is already at the bottom; this brings the newest line
    // into view from any position.
    m_commandLog->moveCursor(QTextCursor::End);
}

} // namespace darvent
