// Faults of the lines and outputs in the journal: one line as each begins and one as it
// ends, whatever the captions do in between.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/journal/fault_record.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

// "down" and "down again" are faults, "up" is well, anything else is not yet known.
FaultState lineState(const Caption& c)
{
    if (c.text.rfind("down", 0) == 0)
        return FaultState::Faulty;
    return c.text == "up" ? FaultState::Healthy : FaultState::Unknown;
}

TEST(FaultRecord, OneLineAsAFaultBeginsAndOneAsItEnds)
{
    struct Case {
        const char* name;
        std::string initial;
        std::vector<std::string> then;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"healthy start records nothing", "up", {"up"}, {}},
        {"connecting then up records nothing", "connecting", {"up"}, {}},
        {"a fault at start is recorded at once", "down", {}, {"began down"}},
        {"connecting then down", "connecting", {"down"}, {"began down"}},
        {"new words within a fault write nothing more", "up", {"down", "down again", "down"}, {"began down"}},
        {"an unknown state neither begins nor ends", "down", {"connecting", "down", "up"}, {"began down", "ended"}},
        {"every episode its pair", "up", {"down", "up", "down again", "up"},
         {"began down", "ended", "began down again", "ended"}},
    };
    for (const Case& c : cases) {
        Property<Caption> caption{Caption{c.initial}};
        std::vector<std::string> record;
        FaultRecord faults;
        faults.watch({&caption, lineState, [&](const Caption& shown) { record.push_back("began " + shown.text); },
                      [&] { record.push_back("ended"); }});
        for (const std::string& text : c.then)
            caption.set(Caption{text});
        EXPECT_EQ(record, c.expected) << c.name;
    }
}

// The station's own watches on the link texts and the silence caption: an unplug and a
// replug leave their lines, in order, once each.
class StationFaultLines : public ::testing::Test {
protected:
    StationFaultLines() { scheduler.createStationTimers(); }

    Station& make()
    {
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        return *station;
    }

    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    std::unique_ptr<Station> station;
};

TEST_F(StationFaultLines, UnplugSilenceAndReplugEachLeaveOneLine)
{
    driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
    Station& s = make();
    ASSERT_TRUE(s.create());
    s.activate(1280);
    EXPECT_TRUE(fakes.journal.lines.empty()) << "a healthy start is no fault";

    // Nothing arrives: the silence caption comes after its 3 s and stays, one line.
    scheduler.advance(3100);
    scheduler.advance(10'000);
    EXPECT_EQ(fakes.journal.lines, (std::vector<std::string>{"Отсутствует обмен с системой ZB"}));

    // Both adapters unplugged.
    driver.adapters.clear();
    s.devicesChanged();
    scheduler.advance(1000);
    EXPECT_EQ(fakes.journal.lines, (std::vector<std::string>{
                                       "Отсутствует обмен с системой ZB",
                                       "Соединение с KC-5120 не установлено",
                                       "Соединение с RS-485 не установлено",
                                   }));

    // Plugged back: both lines are up again, each said once.
    driver.adapters = {{"KC adapter"}, {"RS-485 adapter"}};
    s.devicesChanged();
    scheduler.advance(2000);
    ASSERT_TRUE(s.link().controllerOpen());
    const std::vector<std::string> back{
        "Отсутствует обмен с системой ZB",
        "Соединение с KC-5120 не установлено",
        "Соединение с RS-485 не установлено",
        "Соединение с KC-5120 установлено",
        "Соединение с RS-485 установлено",
    };
    EXPECT_EQ(fakes.journal.lines, back) << "the silence still shows: no second line for it";
}

TEST_F(StationFaultLines, NoAdapterAtStartIsRecordedAtOnce)
{
    Station& s = make();
    ASSERT_TRUE(s.create());
    EXPECT_EQ(fakes.journal.lines, (std::vector<std::string>{
                                       "Соединение с KC-5120 не установлено",
                                       "Соединение с RS-485 не установлено",
                                   }));
}

} // namespace
} // namespace darvent
