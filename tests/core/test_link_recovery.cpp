// Adapters that go away and adapters that do not open: which failed calls close a line, the
// texts and the silence caption that say so, the quiet retry every 2 s and at each device
// change, and the line carrying frames again once it is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/link/adapter_manager.h"
#include "core/modbus/modbus_view.h"
#include "core/protocol/frames.h"
#include "modbus_rig.h"
#include "support/link_rig.h"

namespace darvent {
namespace {

const Caption kConnecting{"Соединение...", colors::kWhite};
const Caption kControllerUp{"Соединение с KC-5120 установлено.", colors::kWhite};
const Caption kControllerDown{"Соединение с KC-5120 не установлено!", colors::kYellow};
const Caption kModbusUp{"Соединение с RS-485 установлено.", colors::kWhite};
const Caption kModbusDown{"Соединение с RS-485 не установлено!", colors::kYellow};
const std::string kSilence = "Отсутствует обмен с системой ZB!";

using LineId = FakeAdapterDriver::LineId;

bool wasClosed(const FakeAdapterDriver& driver, LineId id)
{
    return std::find(driver.closed.begin(), driver.closed.end(), id) != driver.closed.end();
}

// A status frame on the open controller line, taken by the next receive poll, with an idle
// poll after it, and drawn; whether it was accepted.
bool frameGetsThrough(LinkRig& rig)
{
    const LineId id = rig.controller();
    if (id == 0)
        return false;
    rig.link->clearNewStatus();
    const auto before = rig.link->receiver().acceptedFrames();
    rig.driver.queue(id, makeStatusFrame(StatusBlock{}));
    rig.scheduler.advance(20);
    rig.link->clearNewStatus();
    return rig.link->receiver().acceptedFrames() == before + 1;
}

// How often a caption property changed while the object lives.
struct ChangeCount {
    explicit ChangeCount(Property<Caption>& property)
        : subscription(property.subscribe([this](const Caption& c) { seen.push_back(c); }))
    {}
    std::vector<Caption> seen;
    Subscription subscription;
};

const std::vector<std::pair<LineError, bool>> kErrorsAndGone{
    {LineError::DeviceNotFound, true},   {LineError::IoError, true}, {LineError::DeviceNotOpened, false},
    {LineError::InvalidBaudRate, false}, {LineError::Other, false},
};

TEST(LineLoss, ControllerCallsCloseTheLineOnlyWhenTheDeviceIsGone)
{
    struct Call {
        const char* name;
        std::function<void(FakeAdapterDriver&, LineId, LineError)> script;
        std::function<void(LinkRig&)> provoke;
    };
    const std::vector<Call> calls{
        {"receive poll read", [](FakeAdapterDriver& d, LineId id, LineError e) { d.readErrors[id] = e; },
         [](LinkRig& rig) { rig.scheduler.advance(10); }},
        {"command frame write", [](FakeAdapterDriver& d, LineId id, LineError e) { d.nextWrites[id].push_back(e); },
         [](LinkRig& rig) {
             rig.link->image().write(7, 7);
             rig.link->exchangeTick();
         }},
        {"unsent bytes at the exchange tick", [](FakeAdapterDriver& d, LineId, LineError e) { d.unsentError = e; },
         [](LinkRig& rig) { rig.link->exchangeTick(); }},
        {"unsent bytes at the heartbeat", [](FakeAdapterDriver& d, LineId, LineError e) { d.unsentError = e; },
         [](LinkRig& rig) { rig.scheduler.fireNow(StationTimer::Heartbeat); }},
    };
    for (const Call& call : calls) {
        for (const auto& [error, gone] : kErrorsAndGone) {
            const std::string name = std::string(call.name) + " / " + lineErrorText(LineOperation::Open, error);
            LinkRig rig;
            rig.startWith({"A", "B"});
            const LineId kc = rig.controller();
            const LineId mb = rig.modbus();
            call.script(rig.driver, kc, error);
            call.provoke(rig);
            EXPECT_EQ(rig.link->controllerOpen(), !gone) << name;
            EXPECT_EQ(wasClosed(rig.driver, kc), gone) << name;
            EXPECT_EQ(rig.link->view().controllerLinkText(), gone ? kControllerDown : kControllerUp) << name;
            EXPECT_EQ(rig.link->adapters().retrying(), gone) << name;
            // The other line goes on as it was, and a read or write failure shows no box.
            EXPECT_EQ(rig.modbus(), mb) << name;
            EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusUp) << name;
            EXPECT_TRUE(rig.dialogs.shown.empty()) << name;
        }
    }
}

TEST(LineLoss, ModbusCallsCloseThatLineOnlyWhenTheDeviceIsGone)
{
    struct Call {
        const char* name;
        std::function<void(FakeAdapterDriver&, LineId, LineError)> script;
    };
    const std::vector<Call> calls{
        // The request goes out at 300 ms and its answer is read 200 ms later.
        {"request write", [](FakeAdapterDriver& d, LineId id, LineError e) { d.nextWrites[id].push_back(e); }},
        {"answer read", [](FakeAdapterDriver& d, LineId id, LineError e) { d.readErrors[id] = e; }},
    };
    for (const Call& call : calls) {
        for (const auto& [error, gone] : kErrorsAndGone) {
            const std::string name = std::string(call.name) + " / " + lineErrorText(LineOperation::Open, error);
            ModbusRig m;
            const LineId kc = m.rig.controller();
            const LineId mb = m.handle();
            call.script(m.rig.driver, mb, error);
            m.advance(500);
            EXPECT_EQ(m.rig.link->modbusOpen(), !gone) << name;
            EXPECT_EQ(wasClosed(m.rig.driver, mb), gone) << name;
            EXPECT_EQ(m.rig.link->view().modbusLinkText(), gone ? kModbusDown : kModbusUp) << name;
            EXPECT_EQ(m.rig.link->adapters().retrying(), gone) << name;
            EXPECT_EQ(m.rig.controller(), kc) << name;
            EXPECT_EQ(m.rig.link->view().controllerLinkText(), kControllerUp) << name;
            EXPECT_TRUE(m.rig.dialogs.shown.empty()) << name;
        }
    }
}

// The device is pulled out: its line reads as gone and it is no longer listed.
void pullController(LinkRig& rig)
{
    rig.driver.deadLines[rig.controller()] = LineError::IoError;
    rig.driver.adapters.erase(rig.driver.adapters.begin());
}

TEST(LineLoss, LostControllerIsTriedEveryTwoSecondsQuietlyAndCarriesFramesWhenBack)
{
    LinkRig rig;
    rig.startWith({"A"});
    const LineId before = rig.controller();
    ASSERT_TRUE(frameGetsThrough(rig));
    ChangeCount texts(rig.link->view().controllerLinkText);
    ChangeCount silence(rig.link->view().silenceText);

    pullController(rig);
    rig.idlePoll();
    ASSERT_FALSE(rig.link->controllerOpen());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    const std::size_t attempts = rig.driver.opened.size();

    // One attempt per 2 s, never more, and no box for any of them.
    rig.scheduler.advance(1990);
    EXPECT_EQ(rig.driver.opened.size(), attempts);
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.driver.opened.size(), attempts + 1);
    EXPECT_EQ(rig.driver.opened.back(), "A");
    rig.scheduler.advance(8000);
    EXPECT_EQ(rig.driver.opened.size(), attempts + 5);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // Nothing arrives on a closed line: the silence caption comes as for a silent one.
    EXPECT_EQ(rig.link->view().silenceText().text, kSilence);
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kRed);

    // Back, with no device change reported: the next retry opens it.
    rig.driver.adapters.push_back({"A"});
    rig.scheduler.advance(2000);
    ASSERT_TRUE(rig.link->controllerOpen());
    EXPECT_NE(rig.controller(), before);
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    EXPECT_EQ(rig.driver.divisors[rig.controller()], std::vector<std::uint16_t>{53});
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::SilenceCheck).enabled());
    EXPECT_FALSE(rig.link->adapters().retrying());
    EXPECT_TRUE(frameGetsThrough(rig));
    EXPECT_EQ(rig.link->view().silenceText().text, "");
    // Commands go out on the new line.
    rig.link->image().write(7, 7);
    rig.link->exchangeTick();
    EXPECT_FALSE(rig.controllerWrites().empty());
    // The texts changed exactly with the state: down once, up once; the silence caption came
    // once and went once.
    EXPECT_EQ(texts.seen, (std::vector<Caption>{kControllerDown, kControllerUp}));
    ASSERT_EQ(silence.seen.size(), 2u);
    EXPECT_EQ(silence.seen[0].text, kSilence);
    EXPECT_EQ(silence.seen[1].text, "");
    // Once open, no more attempts.
    const std::size_t opened = rig.driver.opened.size();
    rig.scheduler.advance(10000);
    EXPECT_EQ(rig.driver.opened.size(), opened);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(LineLoss, DeviceChangeReopensTheControllerBeforeTheNextRetry)
{
    LinkRig rig;
    rig.startWith({"A"});
    pullController(rig);
    rig.idlePoll();
    ASSERT_FALSE(rig.link->controllerOpen());
    const std::int64_t lost = rig.scheduler.now();
    rig.scheduler.advance(500);
    rig.driver.adapters.push_back({"A"});
    rig.link->onDevicesChanged();
    // The reopening's own pause after the change, then it opens: well before the retry.
    rig.scheduler.advance(300);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_LT(rig.scheduler.now() - lost, 2000);
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    EXPECT_FALSE(rig.link->adapters().retrying());
    EXPECT_TRUE(frameGetsThrough(rig));
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(LineLoss, LostModbusIsTriedAtEachDeviceChangeAndEveryTwoSecondsAndItsPollRuns)
{
    ModbusRig m;
    const LineId kc = m.rig.controller();
    const LineId mb = m.handle();
    m.rig.driver.deadLines[mb] = LineError::DeviceNotFound;
    m.rig.driver.adapters.pop_back();
    m.advance(500);
    ASSERT_FALSE(m.rig.link->modbusOpen());
    EXPECT_EQ(m.rig.link->view().modbusLinkText(), kModbusDown);

    // One attempt per change while the device is away, and none of them shows a box.
    const std::size_t attempts = m.rig.driver.opened.size();
    for (int i = 0; i < 3; ++i)
        m.rig.link->onDevicesChanged();
    EXPECT_EQ(m.rig.driver.opened.size(), attempts + 3);
    EXPECT_EQ(m.rig.driver.opened.back(), "RS-485 line");
    m.advance(1800); // 2 s after the loss at the first request (300 ms): the retry
    EXPECT_EQ(m.rig.driver.opened.size(), attempts + 4);
    EXPECT_TRUE(m.rig.dialogs.shown.empty());

    m.rig.driver.adapters.push_back({"RS-485 line"});
    m.rig.link->onDevicesChanged();
    ASSERT_TRUE(m.rig.link->modbusOpen());
    EXPECT_EQ(m.rig.link->view().modbusLinkText(), kModbusUp);
    EXPECT_EQ(m.rig.driver.divisors[m.handle()], std::vector<std::uint16_t>{312});
    EXPECT_FALSE(m.rig.link->adapters().retrying());
    // The controller line was left alone throughout.
    EXPECT_EQ(m.rig.controller(), kc);
    EXPECT_FALSE(wasClosed(m.rig.driver, kc));
    // The poll goes on over the new line: a request, and an answer taken.
    m.writes().clear();
    for (int i = 0; i < 40 && m.writes().empty(); ++i)
        m.advance(10);
    ASSERT_FALSE(m.writes().empty());
    m.deviceSends(coilAnswerWith(0, 0x5A));
    m.advance(200);
    EXPECT_TRUE(m.answering());
}

// A reopened ModBus adapter restarts the poll through the poll alone: once the poll is gone
// its request timer is free, and a reopening starts nothing of whoever claims it next.
TEST(LineLoss, ReopeningStartsTheModbusRequestOnlyWhileItsPollHoldsIt)
{
    ModbusRig m;
    m.rig.driver.deadLines[m.handle()] = LineError::DeviceNotFound;
    m.rig.driver.adapters.pop_back();
    m.advance(500);
    ASSERT_FALSE(m.rig.link->modbusOpen());

    m.mb.reset();
    int ticks = 0;
    const TimerHandle other = m.rig.scheduler.claim(StationTimer::ModbusRequest, [&] { ++ticks; });
    m.rig.driver.adapters.push_back({"RS-485 line"});
    m.rig.link->onDevicesChanged();
    ASSERT_TRUE(m.rig.link->modbusOpen());
    EXPECT_FALSE(other->enabled());
    m.advance(1000);
    EXPECT_EQ(ticks, 0);
}

TEST(StartupFailure, ControllerThatDoesNotOpenIsSaidDownAndSilentAndTriedUntilItOpens)
{
    LinkRig rig;
    rig.driver.adapters.push_back({"A", LineError::DeviceNotOpened});
    ChangeCount texts(rig.link->view().controllerLinkText);
    rig.link->openAtStartup();
    // The opening's box, as before; then the yellow text instead of "Соединение..." for good.
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].text, "Open_USB_Device_By_Device_Description - Device not opened...");
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    EXPECT_EQ(rig.link->view().modbusLinkText(), kConnecting); // one adapter: no ModBus line expected
    EXPECT_EQ(rig.link->view().silenceText().text, "");
    rig.scheduler.advance(3000);
    EXPECT_EQ(rig.link->view().silenceText().text, kSilence);
    EXPECT_EQ(rig.link->view().receiveLamp(), colors::kRed);

    // Tried every 2 s, quietly.
    rig.scheduler.advance(17000); // 20 s
    EXPECT_EQ(rig.driver.opened.size(), 1u + 10u);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);

    rig.driver.adapters[0].openError.reset();
    rig.scheduler.advance(2000);
    ASSERT_TRUE(rig.link->controllerOpen());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    EXPECT_EQ(rig.driver.divisors[rig.controller()], std::vector<std::uint16_t>{53});
    EXPECT_TRUE(frameGetsThrough(rig));
    EXPECT_EQ(rig.link->view().silenceText().text, "");
    EXPECT_EQ(texts.seen, (std::vector<Caption>{kControllerDown, kControllerUp}));
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_FALSE(rig.link->adapters().retrying());
}

TEST(StartupFailure, ModbusThatDoesNotOpenIsSaidDownWithoutASilenceCaptionAndTriedUntilItOpens)
{
    LinkRig rig;
    const TimerHandle modbusPoll = standInModbusPoll(rig.scheduler, *rig.link);
    rig.driver.adapters = {{"A"}, {"B", LineError::DeviceNotOpened}};
    rig.link->openAtStartup();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusDown);
    // The controller keeps talking: the ModBus line's failure brings no silence caption.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(frameGetsThrough(rig));
        rig.scheduler.advance(480);
    }
    EXPECT_EQ(rig.link->view().silenceText().text, "");
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_FALSE(rig.link->modbusOpen());

    rig.driver.adapters[1].openError.reset();
    rig.scheduler.advance(2000);
    ASSERT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusUp);
    EXPECT_EQ(rig.driver.divisors[rig.modbus()], std::vector<std::uint16_t>{312});
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled());
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_FALSE(rig.link->adapters().retrying());
}

TEST(StartupFailure, AdapterCountedButNotDescribableIsTriedByItsPlaceInTheList)
{
    LinkRig rig;
    // Listed without its description at the count and again after the probe.
    rig.driver.adapters.push_back({"A", std::nullopt, 2});
    rig.link->openAtStartup();
    EXPECT_FALSE(rig.link->controllerOpen());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    rig.scheduler.advance(2000);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_EQ(rig.driver.opened, std::vector<std::string>{"A"});
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
}

// Not even the count of adapters could be had at start-up: both lines are down, the silence
// caption comes, and the retry lists again until the adapters open.
TEST(StartupFailure, CountThatFailsAtStartIsSaidDownAndTriedUntilTheAdaptersOpen)
{
    LinkRig rig;
    rig.driver.adapters = {{"A"}, {"B"}};
    rig.driver.listError = LineError::IoError;
    rig.link->openAtStartup();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusDown);
    rig.scheduler.advance(3000);
    EXPECT_EQ(rig.link->view().silenceText().text, kSilence);
    EXPECT_EQ(rig.dialogs.shown.size(), 1u) << "the retries stay quiet";

    rig.driver.listError.reset();
    rig.scheduler.advance(2000);
    ASSERT_TRUE(rig.link->controllerOpen());
    ASSERT_TRUE(rig.link->modbusOpen());
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerUp);
    EXPECT_EQ(rig.link->view().modbusLinkText(), kModbusUp);
    EXPECT_TRUE(frameGetsThrough(rig));
    EXPECT_EQ(rig.link->view().silenceText().text, "");
    EXPECT_FALSE(rig.link->adapters().retrying());
}

// All adapters gone: the texts say so, and no later failure to reopen them shows a box.
TEST(StartupFailure, AllUnpluggedReopensQuietly)
{
    LinkRig rig;
    rig.startWith({"A", "B"});
    rig.driver.adapters.clear();
    rig.link->onDevicesChanged();
    EXPECT_EQ(rig.link->view().controllerLinkText(), kControllerDown);
    rig.scheduler.advance(6000);
    rig.driver.adapters = {{"A", LineError::DeviceNotOpened}, {"B"}};
    rig.link->onDevicesChanged();
    rig.scheduler.advance(300);
    EXPECT_FALSE(rig.link->controllerOpen());
    EXPECT_TRUE(rig.link->modbusOpen());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    rig.driver.adapters[0].openError.reset();
    rig.scheduler.advance(2000);
    EXPECT_TRUE(rig.link->controllerOpen());
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

// The end of the program stops the retry.
TEST(LineLoss, CloseAllStopsRetrying)
{
    LinkRig rig;
    rig.driver.adapters.push_back({"A", LineError::DeviceNotOpened});
    rig.link->openAtStartup();
    ASSERT_TRUE(rig.link->adapters().retrying());
    rig.link->adapters().closeAll();
    rig.driver.adapters[0].openError.reset();
    rig.scheduler.advance(10000);
    EXPECT_FALSE(rig.link->controllerOpen());
    EXPECT_EQ(rig.driver.opened.size(), 1u);
}

} // namespace
} // namespace darvent
