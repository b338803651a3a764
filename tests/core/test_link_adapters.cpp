// Opening the adapters at start-up, the probe and the fallback port, the divisors, the
// error boxes, and the reopening after a change of devices.
#include <gtest/gtest.h>

#include <functional>

#include "core/link/adapter_manager.h"
#include "support/link_rig.h"

namespace darvent {
namespace {

// Expected captions pair a text with its colour: white while connecting and once connected, yellow
// when the connection is absent. They are shared by the start-up and reconnection tests, so a
// change of wording in the link has to be repeated here.
const Caption kConnecting{"Соединение...", colors::kWhite};
const Caption kControllerUp{"Соединение с KC-5120 установлено.", colors::kWhite};
const Caption kControllerDown{"Соединение с KC-5120 не установлено!", colors::kYellow};
const Caption kModbusUp{"Соединение с RS-485 установлено.", colors::kWhite};
const Caption kModbusDown{"Соединение с RS-485 не установлено!", colors::kYellow};

// Each case gets a new rig, so nothing carries over between rows. The fallback port is tried once
// when the adapter list is empty and not at all otherwise, which is why the rows with adapters can
// leave it at NotOpened and still expect a connection.
TEST(AdapterOpening, StartUpCases)
{
    struct Case {
        const char* name;
        std::vector<std::string> adapters;
        PortResult fallback;
        Caption controllerLinkText, modbusLinkText;
        std::vector<std::string> opened;
        bool controllerOpen, modbusOpen;
    };
    // Adapters are assigned by position: with A, B and C present, A becomes the controller line, B
    // the ModBus line, and C stays unopened. In the COM2 row the controller caption says connected
    // while controllerOpen is false, so the caption alone does not prove that an adapter is open.
    const std::vector<Case> cases{
        {"no adapter, no COM2", {}, PortResult::NotOpened, kControllerDown, kModbusDown, {}, false, false},
        {"no adapter, COM2", {}, PortResult::Configured, kControllerUp, kConnecting, {}, false, false},
        {"one adapter", {"A"}, PortResult::NotOpened, kControllerUp, kConnecting, {"A"}, true, false},
        {"two adapters", {"A", "B"}, PortResult::NotOpened, kControllerUp, kModbusUp, {"A", "B"}, true, true},
        {"three adapters", {"A", "B", "C"}, PortResult::NotOpened, kControllerUp, kModbusUp, {"A", "B"}, true, true},
    };
    for (const auto& c : cases) {
        LinkRig rig;
        // The handle is held until the end of the case because the ModbusRequest timer is still
        // looked up further down.
        const TimerHandle modbusPoll = standInModbusPoll(rig.scheduler, *rig.link);
        // Must be set before startWith, which runs the opening and consults the fallback on the
        // way.
        rig.ports.fallback = c.fallback;
        rig.startWith(c.adapters);
        EXPECT_EQ(rig.link->view().controllerLinkText(), c.controllerLinkText) << c.name;
        EXPECT_EQ(rig.link->view().modbusLinkText(), c.modbusLinkText) << c.name;
        EXPECT_EQ(rig.driver.opened, c.opened) << c.name;
        EXPECT_EQ(rig.link->controllerOpen(), c.controllerOpen) << c.name;
        EXPECT_EQ(rig.link->modbusOpen(), c.modbusOpen) << c.name;
        EXPECT_TRUE(rig.dialogs.shown.empty()) << c.name;
        EXPECT_EQ(rig.ports.fallbackCalls, c.adapters.empty() ? 1 : 0) << c.name;
        // The probe runs only with adapters present, pausing after every port number.
        EXPECT_EQ(rig.ports.probed.size(), c.adapters.empty() ? 0u : 30u) << c.name;
        // The parentheses make a vector of 30 elements of value 100, or an empty one without
        // adapters. Start-up with an adapter therefore pauses 30 x 100 = 3000 ms in total.
        EXPECT_EQ(rig.pauses, std::vector<int>(c.adapters.empty() ? 0 : 30, 100)) << c.name;
        // The silence check depends on an opened adapter, not on the caption: in the COM2 row the
        // controller reads as connected, yet this timer stays off.
        EXPECT_EQ(rig.scheduler.timer(StationTimer::SilenceCheck).enabled(), !c.opened.empty()) << c.name;
        // The ModBus poll starts at activation, not here.
        EXPECT_FALSE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled()) << c.name;

        // Whatever the image holds, nothing leaves without an open controller adapter.
        rig.link->image().write(5, 1);
        // Entry 5 was changed just before, so there is something to send. A row that sends nothing
        // does so for want of an open controller adapter, not for want of a change.
        const TimerHandle tick = rig.scheduler.claim(StationTimer::ExchangeAndRedraw, [&] { rig.link->exchangeTick(); });
        tick->start();
        rig.scheduler.advance(2000);
        std::size_t frames = 0;
        // Sums the writes of all lines, so a frame that went out on the ModBus line by mistake
        // would be counted too.
        for (const auto& [line, writes] : rig.driver.writes)
            frames += writes.size();
        EXPECT_EQ(frames > 0, c.controllerOpen) << c.name;
    }
}

TEST(AdapterOpening, AdapterSettings)
{
    LinkRig rig;
    rig.startWith({"A", "B"});
    const auto kc = rig.controller(), mb = rig.modbus();
    // These stop the test at once, because the divisor checks below mean nothing unless both lines
    // are open and distinct.
    ASSERT_NE(kc, 0u);
    ASSERT_NE(mb, 0u);
    ASSERT_NE(kc, mb);
    // Comparing whole vectors also proves that the rate was set exactly once per line during
    // opening.
    EXPECT_EQ(rig.driver.divisors[kc], std::vector<std::uint16_t>{53});
    EXPECT_EQ(rig.driver.divisors[mb], std::vector<std::uint16_t>{312}); // "9600" before any settings load
}

TEST(AdapterOpening, ModbusDivisorFollowsSetBaudeRate)
{
    // Items 0 to 7 have a divisor; 8 and -1 lie just outside and give none. Item 1 yields 312, the
    // same divisor the ModBus line gets at start-up.
    const std::vector<std::pair<int, std::optional<std::uint16_t>>> table{
        {0, 624}, {1, 312}, {2, 208}, {3, 156},          {4, 78},
        {5, 54},  {6, 53},  {7, 26},  {8, std::nullopt}, {-1, std::nullopt}};
    LinkRig rig;
    rig.startWith({"A", "B"});
    const auto mb = rig.modbus();
    for (const auto& [item, divisor] : table) {
        EXPECT_EQ(modbusDivisorForItem(item), divisor) << item;
        // Drops the divisor set at opening or by the previous item, so the check sees just what
        // the current selection caused. For item 8 or -1 the list must stay empty: an invalid item
        // does not reach the driver.
        rig.driver.divisors[mb].clear();
        rig.link->setModbusBaudIndex(item);
        EXPECT_EQ(rig.driver.divisors[mb],
                  divisor ? std::vector<std::uint16_t>{*divisor} : std::vector<std::uint16_t>{})
            << item;
    }
}

TEST(AdapterOpening, LongDescriptionsArePassedWhole)
{
    // The lengths lie just below, at and above 50 characters. The letters cycle through the
    // alphabet, so a cut or shifted description would differ from the original; at length 50, for
    // example, the last letter is X.
    for (std::size_t length : {49u, 50u, 63u}) {
        LinkRig rig;
        std::string description;
        for (std::size_t i = 0; i < length; ++i)
            description += static_cast<char>('A' + i % 26);
        rig.startWith({description});
        ASSERT_EQ(rig.driver.opened.size(), 1u);
        EXPECT_EQ(rig.driver.opened[0], description) << length;
        EXPECT_TRUE(rig.link->controllerOpen()) << length;
    }
}

TEST(AdapterOpening, DriverErrorsAreShownWithTheOperationName)
{
    struct Case {
        const char* name;
        // Changes the fake driver after adapter A has been added and before the opening, so a
        // script may index adapters[0].
        std::function<void(FakeAdapterDriver&)> script;
        std::vector<std::string> messages;
        bool controllerOpen;
        Caption controllerLinkText;
    };
    // A refused open or a failed count leaves the controller closed. A refused rate still shows
    // its box, but the adapter stays open and the caption reads connected.
    const std::vector<Case> cases{
        {"open refused",
         [](FakeAdapterDriver& d) { d.adapters[0].openError = LineError::DeviceNotOpened; },
         {"Open_USB_Device_By_Device_Description - Device not opened..."},
         false,
         kControllerDown},
        {"count failed",
         [](FakeAdapterDriver& d) { d.listError = LineError::IoError; },
         {"GetFTDeviceCount - General IO error..."},
         false,
         kControllerDown},
        {"rate refused, opening goes on",
         [](FakeAdapterDriver& d) { d.rateError = LineError::InvalidBaudRate; },
         {"FT_SetDivisor - Invalid baud rate..."},
         true,
         kControllerUp},
    };
    for (const auto& c : cases) {
        LinkRig rig;
        rig.driver.adapters.push_back({"A"});
        c.script(rig.driver);
        // Called directly instead of through startWith, so that the scripted error is in place
        // before the opening begins.
        rig.link->openAtStartup();
        std::vector<std::string> texts;
        for (const auto& box : rig.dialogs.shown) {
            texts.push_back(box.text);
            EXPECT_EQ(box.kind, "inform") << c.name;
            EXPECT_EQ(box.icon, DialogIcon::Error) << c.name;
        }
        // Comparing the full list also limits each failure to a single box; a follow-up message
        // from a later step would fail here.
        EXPECT_EQ(texts, c.messages) << c.name;
        EXPECT_EQ(rig.link->controllerOpen(), c.controllerOpen) << c.name;
        EXPECT_EQ(rig.link->view().controllerLinkText(), c.controllerLinkText) << c.name;
        // Only a failed count leaves the ModBus line unaccounted for as well.
        const bool counted = !rig.driver.listError;
        // With the count known to be one, the ModBus caption stays at connecting, even when
        // opening the controller adapter was refused.
        EXPECT_EQ(rig.link->view().modbusLinkText(), counted ? kConnecting : kModbusDown) << c.name;
    }
}

// The whole text of every box an adapter call can show.
TEST(AdapterOpening, ErrorTextOfEveryOperationAndError)
{
    const std::vector<std::pair<LineOperation, std::string>> operations{
        {LineOperation::ListAdapters, "GetFTDeviceCount"},
        {LineOperation::Open, "Open_USB_Device_By_Device_Description"},
        {LineOperation::SetRate, "FT_SetDivisor"},
    };
    const std::vector<std::pair<LineError, std::string>> errors{
        {LineError::DeviceNotFound, " - Device not found..."},
        {LineError::DeviceNotOpened, " - Device not opened..."},
        {LineError::IoError, " - General IO error..."},
        {LineError::InvalidBaudRate, " - Invalid baud rate..."},
        {LineError::Other, " - Other error ..."},
    };
    // Checks 3 x 5 = 15 combinations. SetRate with IoError, for instance, must give "FT_SetDivisor
    // - General IO error...". The text for Other has a space before its dots, unlike the rest.
    for (const auto& [operation, name] : operations)
        for (const auto& [error, text] : errors)
            EXPECT_EQ(lineErrorText(operation, error), name + text);
}

// The program ends over a refusing port, so the box must be read first: it waits for the
// operator, the end is requested only after it, and the link does nothing more meanwhile.
TEST(AdapterOpening, PortRefusingItsSettingsEndsTheProgramAfterTheOperatorReadsWhy)
{
    struct Case {
        const char* name;
        std::function<void(LinkRig&)> run;
    };
    const std::vector<Case> cases{
        {"probe at start-up",
         [](LinkRig& rig) {
             // Two ports refuse, yet one box is expected: the first refusal has to end the matter,
             // or port 9 would bring up a second box.
             rig.ports.ports = {{4, PortResult::SettingsRefused}, {9, PortResult::SettingsRefused}};
             rig.startWith({"A"});
         }},
        {"fallback port at start-up",
         [](LinkRig& rig) {
             rig.ports.fallback = PortResult::SettingsRefused;
             rig.startWith({});
         }},
        {"probe during a reconnection",
         [](LinkRig& rig) {
             // The ports are made to refuse after a normal start-up and an unplugging, so the
             // refusal can come from the reconnection's own probe and not from the one at
             // start-up.
             rig.startWith({"A"});
             rig.driver.adapters.clear();
             rig.link->onDevicesChanged();
             rig.ports.ports = {{4, PortResult::SettingsRefused}, {9, PortResult::SettingsRefused}};
             rig.driver.adapters.push_back({"A"});
             rig.link->onDevicesChanged();
             // The reconnection probes on a timer, so the clock has to move before the refusal
             // happens. The two start-up cases are finished when startWith returns.
             rig.scheduler.advance(5000);
         }},
    };
    for (const auto& c : cases) {
        LinkRig rig;
        c.run(rig);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u) << c.name;
        EXPECT_EQ(rig.dialogs.shown[0].kind, "wait") << c.name;
        EXPECT_EQ(rig.dialogs.shown[0].text, "Порты ненастроены") << c.name;
        EXPECT_EQ(rig.quitRequests, 1) << c.name;
        EXPECT_EQ(rig.boxesBeforeQuit, 1u) << c.name;
        EXPECT_FALSE(rig.link->controllerOpen()) << c.name;
        EXPECT_FALSE(rig.link->adapters().reconnecting()) << c.name;
        // The program is ending: further device changes open nothing and show nothing.
        const auto opened = rig.driver.opened.size();
        rig.link->onDevicesChanged();
        rig.scheduler.advance(5000);
        EXPECT_EQ(rig.driver.opened.size(), opened) << c.name;
        EXPECT_EQ(rig.dialogs.shown.size(), 1u) << c.name;
        EXPECT_EQ(rig.quitRequests, 1) << c.name;
    }
}

class Reconnect : public ::testing::Test {
protected:
    // The driver's list must change before the notification, since the link counts the adapters
    // when it is told of a change. The same order holds in plug.
    void unplugAll()
    {
        rig.driver.adapters.clear();
        rig.link->onDevicesChanged();
    }
    // Replaces the whole list instead of adding to it, so the caller names each adapter that
    // should be present afterwards, including those already there.
    void plug(std::vector<FakeAdapterDriver::Adapter> adapters)
    {
        rig.driver.adapters = std::move(adapters);
        rig.link->onDevicesChanged();
    }
    // Must stay declared before modbusPoll, whose initialiser uses the rig; members are built in
    // declaration order and destroyed in reverse.
    LinkRig rig;
    const TimerHandle modbusPoll = standInModbusPoll(rig.scheduler, *rig.link);
};

TEST_F(Reconnect, UnplugAllThenPlugOneBack)
{
    rig.startWith({"A", "B"});
    // The line numbers are saved while both lines are open, to check after the unplugging that the
    // controller line was closed first and the ModBus line second.
    const auto kc = rig.controller(), mb = rig.modbus();
    unplugAll();
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusDown);
    EXPECT_EQ(rig.driver.closed, (std::vector<FakeAdapterDriver::LineId>{kc, mb}));
    EXPECT_FALSE(rig.link->controllerOpen());
    EXPECT_FALSE(rig.link->modbusOpen());

    // Ports 3 and 7 open during the probe: one 100 ms pause after each. Adapter 0 is
    // counted at the change and becomes describable on the third try after the probe.
    rig.ports.ports = {{3, PortResult::Configured}, {7, PortResult::Configured}};
    rig.ports.probed.clear();
    plug({{"A", std::nullopt, 3}});
    // Times below count from the change: 300 ms before the probe, two pauses of 100 ms for ports 3
    // and 7, then two failed tries 100 ms apart, which makes 700.
    const std::int64_t t0 = rig.scheduler.now();
    rig.scheduler.advance(299);
    EXPECT_TRUE(rig.ports.probed.empty());
    rig.scheduler.advance(1); // 300: probe up to port 3
    EXPECT_EQ(rig.ports.probed.back(), 3);
    rig.scheduler.advance(100); // 400: up to port 7
    EXPECT_EQ(rig.ports.probed.back(), 7);
    rig.scheduler.advance(100); // 500: rest of the probe; describe fails
    // The probe was split over three timer steps but still covers 30 ports in total, without
    // repeating any part after a pause.
    EXPECT_EQ(rig.ports.probed.size(), 30u);
    rig.scheduler.advance(100); // 600: fails again
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    rig.scheduler.advance(99);
    EXPECT_FALSE(rig.link->controllerOpen());
    rig.scheduler.advance(1); // 700: describable, opened
    EXPECT_EQ(rig.scheduler.now() - t0, 700);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    // After a reconnection with one adapter the ModBus caption stays at not connected, whereas a
    // start-up with one adapter leaves it at connecting.
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusDown);
    EXPECT_FALSE(rig.link->adapters().reconnecting());
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::Reconnect).enabled());
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::SilenceCheck).enabled());
    // The reopened controller adapter carries frames again.
    rig.link->image().write(7, 7);
    rig.link->exchangeTick();
    EXPECT_EQ(rig.controllerWrites().size(), 1u);
    // No pauses went through the blocking start-up path.
    EXPECT_EQ(rig.pauses.size(), 30u);
}

TEST_F(Reconnect, TwoAdaptersWaitForTheSecondAndRestartTheModbusPoll)
{
    rig.startWith({"A", "B"});
    unplugAll();
    rig.link->setModbusBaudIndex(3); // stored selection: used at the next opening
    plug({{"A"}, {"B", std::nullopt, 3}});
    rig.scheduler.advance(300);
    // Adapter A could be described by now, but neither line is opened until the second counted
    // adapter can be described as well.
    EXPECT_FALSE(rig.link->controllerOpen()); // waiting for adapter 1
    rig.scheduler.advance(300);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusUp);
    // 156 is the divisor of item 3, chosen while no ModBus line was open. It is the sole divisor
    // set on the new line, so the start-up value 312 was not applied first.
    EXPECT_EQ(rig.driver.divisors[rig.modbus()], std::vector<std::uint16_t>{156});
    // A reconnection starts the poll itself, while start-up leaves that to activation.
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled());
}

TEST_F(Reconnect, SingleAdapterDoesNotWaitForASecondOne)
{
    rig.startWith({"A"});
    unplugAll();
    plug({{"A"}});
    // The first try comes at 300 ms and succeeds. Had the link waited for a second adapter, the
    // controller would still be closed here.
    rig.scheduler.advance(300);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_FALSE(rig.link->adapters().reconnecting());
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled());
}

TEST_F(Reconnect, DeviceChangeDuringAWaitDoesNotStartASecondReconnection)
{
    rig.startWith({"A"});
    unplugAll();
    // A failure count of 1000 keeps A undescribable for as long as the test needs; at one try per
    // 100 ms it would last far beyond the time simulated here.
    plug({{"A", std::nullopt, 1000}});
    rig.scheduler.advance(1000);
    ASSERT_TRUE(rig.link->adapters().reconnecting());
    const std::size_t probesBefore = rig.ports.probed.size();
    rig.link->onDevicesChanged();
    rig.link->onDevicesChanged();
    // Read after the two notifications, so listings made by the notifications themselves are left
    // out. The next 1000 ms then give 1000 / 100 = 10 tries; a second reconnection running
    // alongside would add more.
    const int listingsBefore = rig.driver.listCalls;
    rig.scheduler.advance(1000);
    // Still one try per 100 ms, and no second probe.
    EXPECT_EQ(rig.driver.listCalls - listingsBefore, 10);
    EXPECT_EQ(rig.ports.probed.size(), probesBefore);
    // Makes A describable without announcing a change, so the opening that follows comes from the
    // wait already in progress.
    rig.driver.adapters[0].describeFailures = 0;
    rig.scheduler.advance(100);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_EQ(rig.driver.opened, (std::vector<std::string>{"A", "A"})); // start-up, then once
    rig.scheduler.advance(1000);
    EXPECT_EQ(rig.driver.opened.size(), 2u);
}

TEST_F(Reconnect, SecondAdapterCountedDuringTheWaitIsWaitedFor)
{
    rig.startWith({"A"});
    unplugAll();
    plug({{"A", std::nullopt, 1000}});
    rig.scheduler.advance(500);
    // The ModBus adapter arrives while adapter 0 is still not describable.
    plug({{"A", std::nullopt, 0}, {"B"}});
    // The next try must open both. If the count of one adapter from the first change were kept,
    // the ModBus line would be left closed.
    rig.scheduler.advance(100);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_TRUE(rig.link->modbusOpen());
}

TEST_F(Reconnect, AllGoneDuringTheWaitEndsIt)
{
    rig.startWith({"A"});
    unplugAll();
    plug({{"A", std::nullopt, 1000}});
    rig.scheduler.advance(500);
    unplugAll();
    // Checked without moving the clock: the notification itself ends the wait, not a later try.
    EXPECT_FALSE(rig.link->adapters().reconnecting());
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::Reconnect).enabled());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
}

TEST_F(Reconnect, ChangeWhileTheControllerIsOpenDoesNothing)
{
    rig.startWith({"A", "B"});
    // A copy of the list, so that a later opening shows up as a difference.
    const auto opened = rig.driver.opened;
    rig.driver.adapters.pop_back(); // the ModBus adapter is pulled out
    rig.link->onDevicesChanged();
    // 2000 ms is well past the 300 ms after which a reconnection would start probing, so one begun
    // by mistake would have shown itself.
    rig.scheduler.advance(2000);
    EXPECT_FALSE(rig.link->adapters().reconnecting());
    EXPECT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.driver.opened, opened);
    EXPECT_TRUE(rig.driver.closed.empty());
}

} // namespace
} // namespace darvent
