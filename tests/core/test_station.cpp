#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/link/crc8.h"
#include "core/shell/shell_text.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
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
        {40000, ",", "Точность системного таймера = 4ms"},     // Linux HZ=250
        {10000, ",", "Точность системного таймера = 1ms"},
        {156001, ",", "Точность системного таймера = 15,6001ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timerPrecisionCaption(c.increment, c.separator), c.expected) << c.increment;
}

// A station on fakes: no adapters unless a test lists some.
class StationTest : public ::testing::Test {
protected:
    StationTest() { createStationTimers(scheduler); }

    Station& make(std::string version = "1.0.0.12")
    {
        station = std::make_unique<Station>(StationEnvironment{
            scheduler, clock, dialogs, keys, driver, ports, rearm, help,
            [this](const std::string& path) { return existing.count(path) != 0; }, [](int) {}, [] {}, "/station",
            std::move(version), ","});
        return *station;
    }

    std::vector<std::string> texts(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const auto& s : dialogs.shown)
            if (s.kind == kind)
                out.push_back(s.text);
        return out;
    }

    ManualScheduler scheduler;
    FakeClock clock;
    ScriptedDialogs dialogs;
    NoKeys keys;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    CountingRearm rearm;
    CountingHelp help;
    std::set<std::string> existing;
    std::unique_ptr<Station> station;
};

TEST_F(StationTest, CreationSetsCaptionPrecisionAndCurrentSettingsFile)
{
    Station& s = make("1.0.0.12");
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.shell().caption.get(), "Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.12]");
    EXPECT_EQ(s.shell().label589.get(), "Точность системного таймера = 15,625ms");
    EXPECT_EQ(s.settings().current(), "/station/Config.ini");
    // No adapter and no fallback port: both line texts turn yellow.
    EXPECT_EQ(s.link().view().label586.get().text, "Соединение с KC-5120 не установлено!");
    EXPECT_EQ(s.link().view().label938.get().text, "Соединение с RS-485 не установлено!");
    // Nothing runs before the first activation but the receive poll and the heartbeat.
    EXPECT_FALSE(scheduler.timer(timers::Timer_animation).enabled());
    EXPECT_FALSE(scheduler.timer(timers::Timer_tmp).enabled());
    EXPECT_TRUE(scheduler.timer(timers::Timer_priem).enabled());
}

TEST_F(StationTest, OneTimeBlockRunsOnceHowEverOftenTheWindowIsActivated)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    int maximizeChanges = 0;
    s.shell().maximized.subscribe([&](bool) { ++maximizeChanges; });
    for (int i = 0; i < 25; ++i)
        s.activate(1920);
    EXPECT_EQ(rearm.starts, 1);
    EXPECT_EQ(maximizeChanges, 1);
    EXPECT_EQ(texts("inform"), std::vector<std::string>{kNoConfigMessage});
    EXPECT_EQ(s.settings().loads(), 0);
    // The help view returns to the start of the manual at every activation.
    EXPECT_EQ(help.shows, 25);
    // Journal retention counts from the latest activation.
    clock.time.minute = 42;
    s.activate(1920);
    EXPECT_EQ(s.journal().retentionReference(), clock.time);
    EXPECT_TRUE(scheduler.timer(timers::Timer_animation).enabled());
    EXPECT_TRUE(scheduler.timer(timers::Timer_tmp).enabled());
    EXPECT_FALSE(scheduler.timer(timers::Timer_txd_MB).enabled()); // no ModBus adapter
}

TEST_F(StationTest, ExistingConfigIsLoadedAtTheFirstActivationOnly)
{
    existing.insert("/station/Config.ini");
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    s.activate(1280);
    EXPECT_EQ(s.settings().loads(), 1);
    EXPECT_TRUE(texts("inform").empty());
}

TEST_F(StationTest, ScreenExactly1024WideScalesBeforeMaximising)
{
    for (int width : {1024, 1023, 1025, 1280}) {
        SCOPED_TRACE(width);
        station.reset();
        ManualScheduler fresh;
        createStationTimers(fresh);
        Station s(StationEnvironment{fresh, clock, dialogs, keys, driver, ports, rearm, help,
                                     [](const std::string&) { return false; }, [](int) {}, [] {}, "/station",
                                     "", ","});
        ASSERT_TRUE(s.create());
        std::vector<std::string> order;
        s.shell().windowScale.subscribe([&](double v) { order.push_back("scale " + std::to_string(v)); });
        s.shell().maximized.subscribe([&](bool) { order.push_back("maximize"); });
        s.activate(width);
        s.activate(width);
        if (width == 1024)
            EXPECT_EQ(order, (std::vector<std::string>{"scale 0.800000", "maximize"}));
        else
            EXPECT_EQ(order, std::vector<std::string>{"maximize"});
    }
}

TEST_F(StationTest, ModbusPollingStartsAtActivationWhenTheModbusAdapterIsOpen)
{
    driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    ASSERT_TRUE(s.link().adapters().modbusOpen());
    s.activate(1280);
    EXPECT_TRUE(scheduler.timer(timers::Timer_txd_MB).enabled());
}

TEST_F(StationTest, CloseAsksToSaveWithoutIconAndSavesOnlyOnYes)
{
    for (Answer answer : {Answer::Yes, Answer::No}) {
        dialogs = ScriptedDialogs{};
        dialogs.answer = answer;
        Station& s = make();
        ASSERT_TRUE(s.create());
        s.activate(1280);
        s.close();
        ASSERT_EQ(texts("ask"), std::vector<std::string>{"Сохранить настройки?"});
        EXPECT_EQ(dialogs.shown.back().icon, DialogIcon::None);
        EXPECT_EQ(s.settings().saves(), answer == Answer::Yes ? 1 : 0);
        EXPECT_FALSE(s.journal().isOpen());
    }
}

TEST_F(StationTest, LevelMeterTimerRunsOncePerRearm)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    Timer& meter = scheduler.timer(timers::Timer_MusicVisualiz);
    meter.start();
    scheduler.advance(20);
    EXPECT_FALSE(meter.enabled());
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

TEST_F(StationTest, ExchangeTickTakesFreshStatusSoTheNextFrameIsChecked)
{
    driver.adapters = {{"KC adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    const AdapterHandle kc = s.link().controllerHandle();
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

} // namespace
} // namespace darvent
