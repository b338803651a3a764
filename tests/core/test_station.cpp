#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/protocol/crc8.h"
#include "core/shell/shell_text.h"
#include "core/station/station.h"
#include "core/station/station_probe.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/link_rig.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

TEST(ShellText, CaptionCarriesTheProgramVersion)
{
    EXPECT_EQ(mainWindowCaption("1.0.0.12"), "Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.12]");
    EXPECT_EQ(mainWindowCaption(""), "Контроль и управление системой DARVENT 5000 [Версия ПО: ]");
}

TEST(ShellText, TimerPrecisionInShortestFormWithTheLocaleSeparator)
{
    struct Case {
        std::int64_t increment;
        const char* separator;
        const char* expected;
    };
    const Case cases[] = {
        {156250, ",", "Точность системного таймера = 15,625ms"},
        {156250, ".", "Точность системного таймера = 15.625ms"},
        {40000, ",", "Точность системного таймера = 4ms"}, // Linux HZ=250
        {10000, ",", "Точность системного таймера = 1ms"},
        {156001, ",", "Точность системного таймера = 15,6001ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timerPrecisionCaption(c.increment, c.separator), c.expected) << c.increment;
}

// A station on fakes: no adapters unless a test lists some.
class StationTest : public ::testing::Test {
protected:
    StationTest() { scheduler.createStationTimers(); }

    Station& make(std::string version = "1.0.0.12")
    {
        station.reset();
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports, std::move(version)));
        return *station;
    }

    std::vector<std::string> texts(const std::string& kind) const { return fakes.dialogs.texts(kind); }

    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    std::unique_ptr<Station> station;
};

TEST_F(StationTest, CreationSetsCaptionPrecisionAndCurrentSettingsFile)
{
    Station& s = make("1.0.0.12");
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.shell().caption.get(), "Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.12]");
    EXPECT_EQ(s.shell().timerPrecisionText.get(), "Точность системного таймера = 15,625ms");
    EXPECT_EQ(fakes.settings.current(), "/station/Config.ini");
    EXPECT_EQ(fakes.journal.calls, std::vector<std::string>{"create"});
    // No adapter and no fallback port: both line texts turn yellow.
    EXPECT_EQ(s.link().view().controllerLinkText.get().text, "Соединение с KC-5120 не установлено!");
    EXPECT_EQ(s.link().view().modbusLinkText.get().text, "Соединение с RS-485 не установлено!");
    // Nothing runs before the first activation but the receive poll and the heartbeat.
    EXPECT_FALSE(scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
    EXPECT_FALSE(scheduler.timer(StationTimer::Housekeeping).enabled());
    EXPECT_TRUE(scheduler.timer(StationTimer::ReceivePoll).enabled());
}

TEST_F(StationTest, PlayerTitleIsTheFilesPathOrTheStationsOwnCaption)
{
    Station& s = make("1.0.0.12");
    ASSERT_TRUE(s.create());
    s.showPlayerTitle("/srv/darvent/messages/Пожарная тревога.mp3");
    EXPECT_EQ(s.shell().caption.get(), "/srv/darvent/messages/Пожарная тревога.mp3");
    s.showPlayerTitle("");
    EXPECT_EQ(s.shell().caption.get(), "Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.12]");
    // A playlist entry relative to the station folder is named whole.
    for (const char* relative : {"messages/Пожарная тревога.mp3", "./messages/Пожарная тревога.mp3"}) {
        s.showPlayerTitle(relative);
        EXPECT_EQ(s.shell().caption.get(), "/station/messages/Пожарная тревога.mp3") << relative;
    }
}

TEST_F(StationTest, OneTimeBlockRunsOnceHowEverOftenTheWindowIsActivated)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    int maximizeChanges = 0;
    const Subscription counting = s.shell().maximized.subscribe([&](bool) { ++maximizeChanges; });
    for (int i = 0; i < 25; ++i)
        s.activate(1920);
    EXPECT_EQ(fakes.rearm.starts, 1);
    EXPECT_EQ(maximizeChanges, 1);
    EXPECT_EQ(texts("inform"), std::vector<std::string>{kNoConfigMessage});
    EXPECT_EQ(fakes.settings.loads, 0);
    // The help view returns to the start of the manual at every activation.
    EXPECT_EQ(fakes.help.shows, 25);
    // Journal retention counts from the latest activation, and old files go every time.
    fakes.clock.time.minute = 42;
    s.activate(1920);
    EXPECT_EQ(fakes.journal.retentionReference, fakes.clock.time);
    EXPECT_EQ(fakes.journal.count("removeOld"), 26);
    EXPECT_TRUE(scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
    EXPECT_TRUE(scheduler.timer(StationTimer::Housekeeping).enabled());
    EXPECT_FALSE(scheduler.timer(StationTimer::ModbusRequest).enabled()); // no ModBus adapter
}

TEST_F(StationTest, ExistingConfigIsLoadedAtTheFirstActivationOnly)
{
    fakes.existingFiles.insert("/station/Config.ini");
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    s.activate(1280);
    EXPECT_EQ(fakes.settings.loads, 1);
    EXPECT_TRUE(texts("inform").empty());
}

TEST_F(StationTest, FirstActivationMaximisesOnceOnEveryScreenWidth)
{
    for (int width : {1024, 1023, 1025, 1280}) {
        SCOPED_TRACE(width);
        station.reset();
        ManualScheduler fresh;
        fresh.createStationTimers();
        Station s(fakes.environment(fresh, driver, ports, ""));
        ASSERT_TRUE(s.create());
        std::vector<std::string> order;
        const Subscription maximize = s.shell().maximized.subscribe([&](bool) { order.push_back("maximize"); });
        s.activate(width);
        s.activate(width);
        EXPECT_EQ(order, std::vector<std::string>{"maximize"});
    }
}

TEST_F(StationTest, ModbusPollingStartsAtActivationWhenTheModbusAdapterIsOpen)
{
    driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    ASSERT_TRUE(s.link().modbusOpen());
    s.activate(1280);
    EXPECT_TRUE(scheduler.timer(StationTimer::ModbusRequest).enabled());
}

TEST_F(StationTest, CloseAsksToSaveWithoutIconAndSavesOnlyOnYes)
{
    for (Answer answer : {Answer::Yes, Answer::No}) {
        fakes.dialogs = ScriptedDialogs{};
        fakes.dialogs.answer = answer;
        fakes.settings.saves = 0;
        fakes.player.releases = 0;
        fakes.journal.calls.clear();
        Station& s = make();
        ASSERT_TRUE(s.create());
        s.activate(1280);
        s.close();
        ASSERT_EQ(texts("ask"), std::vector<std::string>{"Сохранить настройки?"});
        EXPECT_EQ(fakes.dialogs.shown.back().icon, DialogIcon::None);
        EXPECT_EQ(fakes.settings.saves, answer == Answer::Yes ? 1 : 0);
        EXPECT_EQ(fakes.player.releases, 1);
        EXPECT_EQ(fakes.journal.calls.back(), "close");
    }
}

TEST_F(StationTest, AudioOutputFailingShowsTheErrorAndWaitsThenCreationFails)
{
    driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
    fakes.player.failure = "Ошибка инициализации звукового устройства";
    Station& s = make();
    EXPECT_FALSE(s.create());
    // The box waits for the operator: the program ends only after it is confirmed.
    ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
    EXPECT_EQ(fakes.dialogs.shown[0].kind, "wait");
    EXPECT_EQ(fakes.dialogs.shown[0].text, "Ошибка инициализации звукового устройства");
    EXPECT_EQ(fakes.dialogs.shown[0].icon, DialogIcon::Error);
    // The output's device was read from Config.ini before the check; nothing after the
    // audio check ran: no settings file made current, no adapter opened.
    EXPECT_EQ(fakes.settings.startKeyReads, std::vector<std::string>{s.configPath()});
    EXPECT_EQ(fakes.settings.current(), "");
    EXPECT_TRUE(driver.opened.empty());
    EXPECT_FALSE(s.link().controllerOpen());
}

TEST_F(StationTest, HousekeepingTickComputesEntry92ThenRunsTheJournalsPart)
{
    driver.adapters = {{"KC adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    fakes.journal.calls.clear();
    // Entries 92 and 91 are the housekeeping's: with no contact group closed and no ModBus
    // input, whatever they held is recomputed at the next tick.
    StationProbe{s}.commandImage().write(92, 0x55);
    StationProbe{s}.commandImage().write(91, 0x55);
    scheduler.advance(100);
    EXPECT_NE(int(s.link().image().value(92)), 0x55);
    EXPECT_NE(int(s.link().image().value(91)), 0x55);
    EXPECT_EQ(fakes.journal.calls, std::vector<std::string>{"housekeeping"});
    scheduler.advance(200);
    EXPECT_EQ(fakes.journal.count("housekeeping"), 3);
}

} // namespace
} // namespace darvent

namespace darvent {
namespace {

std::vector<std::uint8_t> statusFrame(std::uint8_t fill)
{
    std::vector<std::uint8_t> frame(337, fill);
    frame[0] = 0x91;
    frame[336] = crc8(frame.data(), 336);
    return frame;
}

TEST(AnimationTick, DrawingHalfRunsAfterEverySendingHalf)
{
    LinkRig rig;
    std::vector<std::uint8_t> drawn;
    int ticks = 0;
    AnimationTick tick(rig.scheduler, *rig.link, [&] {
        ++ticks;
        if (rig.link->newStatus())
            drawn.push_back(rig.link->statusBlock()[0]);
        rig.link->clearNewStatus();
    });
    rig.startWith({"KC adapter"});
    tick.start();
    rig.driver.queue(rig.controller(), statusFrame(5));
    rig.scheduler.advance(300); // receive poll, then the tick draws the fresh block
    rig.scheduler.advance(600); // nothing fresh: nothing drawn
    EXPECT_EQ(drawn, std::vector<std::uint8_t>{5});
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(rig.link->newStatus());
}

TEST_F(StationTest, ExchangeTickTakesFreshStatusSoTheNextFrameIsChecked)
{
    driver.adapters = {{"KC adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    const auto kc = driver.idOf(s.link().adapters().controllerLine());
    driver.queue(kc, statusFrame(1));
    scheduler.advance(10);
    ASSERT_TRUE(s.link().newStatus());
    EXPECT_EQ(s.link().statusBlock()[0], 1);
    // The tick draws (takes) the status; a frame after it is accepted, not throttled.
    scheduler.advance(300);
    EXPECT_FALSE(s.link().newStatus());
    // The tick also sent the first changed entry; the controller acknowledges it.
    ASSERT_TRUE(s.link().awaitingAck());
    driver.queue(kc, {0x92});
    scheduler.advance(10);
    scheduler.advance(10); // the line pauses between the acknowledgement and the next frame
    driver.queue(kc, statusFrame(2));
    scheduler.advance(10);
    EXPECT_TRUE(s.link().newStatus());
    EXPECT_EQ(s.link().statusBlock()[0], 2);
}

// The station composes the scenario run with the status block, the player and the journal:
// a closed paging-console contact becomes a journal line, an addressed alert group and a
// message, with no window involved.
TEST_F(StationTest, ClosedConsoleContactRunsItsScenarioThroughPlayerAndJournal)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    const ScenarioViews sc = s.views().scenarios;
    sc.tables.setMessageCount(3);
    auto& group = sc.tables.table(Source::DK).group(1);
    group.enabled.set(true);
    group.step(1).armed.set(true);
    group.step(1).message.set(2);
    group.step(1).alertGroups[0].set(true);
    sc.operations.selectSource(1);
    sc.operations.startStopPressed();
    ASSERT_TRUE(s.runFlags().active);

    StationProbe{s}.substituteStatusByte(325, 0x01); // contact 1 of the paging console closes
    for (int i = 0; i < 40; ++i)
        scheduler.advance(50);

    EXPECT_NE(std::find(fakes.player.scenarioCalls.begin(), fakes.player.scenarioCalls.end(), "start 2x1"),
              fakes.player.scenarioCalls.end())
        << ::testing::PrintToString(fakes.player.scenarioCalls);
    auto logged = [&](const std::string& part) {
        return std::any_of(fakes.journal.lines.begin(), fakes.journal.lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(logged("Запуск")) << ::testing::PrintToString(fakes.journal.lines);
    EXPECT_TRUE(logged("контакт 1")) << ::testing::PrintToString(fakes.journal.lines);
    EXPECT_EQ(int(s.link().image().value(98)), 0x01); // alert group 1 addressed

    sc.operations.startStopPressed();
    EXPECT_FALSE(s.runFlags().active);
    EXPECT_EQ(fakes.player.scenarioCalls.back(), "stop"); // the sound of the run ends with it
}

TEST_F(StationTest, SettingsFileFollowsActivationsDefaultsAndTheHousekeepingTick)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280); // no Config.ini: the message, then the defaults
    EXPECT_EQ(fakes.settings.defaults, 1);
    EXPECT_EQ(fakes.settings.loads, 0);
    EXPECT_EQ(fakes.settings.activations, 1);
    s.activate(1280);
    EXPECT_EQ(fakes.settings.defaults, 1);
    EXPECT_EQ(fakes.settings.activations, 2);
    scheduler.advance(300);
    EXPECT_EQ(fakes.settings.indicatorTicks, 3);

    fakes.existingFiles.insert("/station/Config.ini");
    Station& again = make();
    ASSERT_TRUE(again.create());
    again.activate(1280);
    EXPECT_EQ(fakes.settings.loads, 1);
    EXPECT_EQ(fakes.settings.defaults, 1);
}

TEST_F(StationTest, UnattendedStartNeedsAPagingConsoleChoice)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    std::string reason;
    s.views().scenarios.operations.selectSource(0); // "откл"
    EXPECT_FALSE(s.startScenariosUnattended(reason));
    EXPECT_NE(reason.find("switched off"), std::string::npos);
    EXPECT_FALSE(s.runFlags().active);

    s.views().scenarios.operations.selectSource(2);
    EXPECT_TRUE(s.startScenariosUnattended(reason));
    EXPECT_TRUE(s.runFlags().active);
    EXPECT_EQ(std::count_if(fakes.journal.lines.begin(), fakes.journal.lines.end(),
                            [](const std::string& l) { return l.find("Запуск") != std::string::npos; }),
              1);
}

// The relay number edits of the ModBus tab are the numbers the poll reads and the settings
// file keeps.
TEST_F(StationTest, ModbusTabRelayEditsAreTheLinesRelayNumbers)
{
    Station& s = make();
    auto& mb = s.views().scenarios.tables.table(Source::MB);
    RelayNumberFields& relays = StationProbe{s}.modbusRelays();
    EXPECT_EQ(mb.group(4).relayNumber.get(), "4");

    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {{"300", "255"}, {"", "1"}, {"07", "7"}, {"12", "12"}};
    for (const auto& c : cases) {
        mb.group(4).relayNumber.set(c.typed); // the operator's edit
        EXPECT_EQ(relays.text[3].get(), c.kept) << c.typed;
        EXPECT_EQ(mb.group(4).relayNumber.get(), c.kept) << c.typed;
    }
    EXPECT_EQ(relays.relayNumbers()[3], 12);

    relays.load(2, "17"); // the settings file
    EXPECT_EQ(mb.group(2).relayNumber.get(), "17");

    mb.group(3).enabled.set(true);
    s.views().scenarios.operations.modbusGroupClicked(3); // "Активация" ticked
    EXPECT_FALSE(relays.enabled[2].get());
    mb.group(3).enabled.set(false);
    s.views().scenarios.operations.modbusGroupClicked(3);
    EXPECT_TRUE(relays.enabled[2].get());
}

// A termination signal ends the station like closing the window, without the question.
TEST_F(StationTest, EndingInOrderStopsTheRunReleasesAudioClosesJournalAndAdapters)
{
    // A termination signal ends without the question; closing the window asks first.
    for (const bool byWindow : {false, true}) {
        fakes.dialogs = ScriptedDialogs{};
        fakes.dialogs.answer = Answer::Yes;
        fakes.settings.saves = 0;
        fakes.player.releases = 0;
        fakes.journal.lines.clear();
        fakes.journal.calls.clear();
        driver.closed.clear();
        driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
        Station& s = make();
        ASSERT_TRUE(s.create());
        s.activate(1280);
        ASSERT_TRUE(s.link().controllerOpen() && s.link().modbusOpen());
        s.views().scenarios.operations.selectSource(1);
        s.views().scenarios.operations.startStopPressed();
        ASSERT_TRUE(s.runFlags().active);
        const auto questionsBefore = texts("ask").size();

        if (byWindow)
            s.close();
        else
            s.endInOrder();

        EXPECT_FALSE(s.runFlags().active) << byWindow;
        EXPECT_EQ(fakes.journal.lines.back(), "Остановка выполнения сценария") << byWindow;
        EXPECT_EQ(fakes.player.releases, 1) << byWindow;
        // The journal closes after the run's last line.
        EXPECT_EQ(fakes.journal.calls.back(), "close") << byWindow;
        EXPECT_FALSE(s.link().controllerOpen()) << byWindow;
        EXPECT_FALSE(s.link().modbusOpen()) << byWindow;
        EXPECT_EQ(driver.closed.size(), 2u) << byWindow;
        EXPECT_EQ(texts("ask").size(), questionsBefore + (byWindow ? 1 : 0)) << byWindow;
        EXPECT_EQ(fakes.settings.saves, byWindow ? 1 : 0) << byWindow;
    }
}

} // namespace
} // namespace darvent
