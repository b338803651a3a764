#include <gtest/gtest.h>

#include <algorithm>

#include "core/timing/timer_table.h"
#include "modbus_rig.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

const Bytes kRequestTo2{0x02, 0x01, 0x27, 0x10, 0x00, 0xFF, 0x77, 0x08};

Bytes joined(const std::vector<FakeAdapterDriver::Chunk>& chunks)
{
    Bytes all;
    for (const auto& c : chunks)
        all.insert(all.end(), c.begin(), c.end());
    return all;
}

TEST(ModbusPoll, RequestLeavesByteByByteEveryHalfSecondAndTheAnswerIsReadTwoHundredLater)
{
    ModbusRig m;
    m.advance(299);
    EXPECT_TRUE(m.writes().empty());
    m.advance(1); // 300: first request
    ASSERT_EQ(m.writes().size(), 8u);
    for (const auto& chunk : m.writes())
        EXPECT_EQ(chunk.size(), 1u);
    EXPECT_EQ(joined(m.writes()), kRequestTo2);
    EXPECT_FALSE(m.timer(StationTimer::ModbusRequest).enabled());
    EXPECT_TRUE(m.timer(StationTimer::ModbusReceive).enabled());
    EXPECT_EQ(m.mb->view().transmitLamp.get(), colors::kLime);

    m.advance(199); // 499: the answer is still waited for
    m.deviceSends(coilAnswerWith(0, 0x05));
    EXPECT_EQ(m.input(), 0);
    EXPECT_EQ(m.mb->view().transmitLamp.get(), colors::kLime);
    m.advance(1); // 500: TxD lamp off, answer evaluated, next request armed
    EXPECT_EQ(m.mb->view().transmitLamp.get(), colors::kGrey);
    EXPECT_EQ(m.input(), 0x05);
    EXPECT_EQ(m.mb->view().receiveLamp.get(), colors::kLime);
    EXPECT_FALSE(m.timer(StationTimer::ModbusReceive).enabled());
    EXPECT_TRUE(m.timer(StationTimer::ModbusRequest).enabled());
    m.advance(200);
    EXPECT_EQ(m.mb->view().receiveLamp.get(), colors::kGrey);
    m.advance(100); // 800: second request
    EXPECT_EQ(m.writes().size(), 16u);
    m.advance(2000);
    EXPECT_EQ(m.writes().size(), 8u * 6); // 1300, 1800, 2300, 2800
}

TEST(ModbusPoll, AnswerSetsTheChosenInputsAndClearsTheOthers)
{
    ModbusRig m;
    std::array<std::uint8_t, 32> all{};
    all.fill(0xFF);
    m.advance(300);
    m.deviceSends(coilAnswer(all));
    m.advance(200);
    ASSERT_EQ(m.input(), 0xFF);

    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x05));
    m.advance(200);
    EXPECT_EQ(m.input(), 0x05); // inputs 1 and 3
    EXPECT_TRUE(m.answering());
}

TEST(ModbusPoll, RelayFieldsChooseTheCoilsOfTheGroups)
{
    ModbusRig m;
    m.mb->relays().load(1, "9");
    m.mb->relays().load(2, "255");
    m.mb->relays().load(3, "");    // typed lone "0": empty field
    m.mb->relays().load(4, "300"); // from a settings file
    std::array<std::uint8_t, 32> data{};
    data[0] = 0xFF;  // relays 1 ... 8
    data[1] = 0x01;  // relay 9
    data[31] = 0x40; // relay 255
    m.advance(300);
    m.deviceSends(coilAnswer(data));
    m.advance(200);
    // Groups 1, 2 from relays 9, 255; 3, 4 read nothing; 5 ... 8 from relays 5 ... 8.
    EXPECT_EQ(m.input(), 0xF3);
}

TEST(ModbusPoll, WrongCrcCountsAsAnsweringButChangesNothingElse)
{
    ModbusRig m;
    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x03));
    m.advance(200);
    ASSERT_EQ(m.input(), 0x03);
    m.advance(300); // request without answer
    m.advance(200);
    m.advance(300); // the next request drops the flag
    ASSERT_FALSE(m.answering());
    m.advance(199);
    ASSERT_EQ(m.mb->view().receiveLamp.get(), colors::kGrey);

    m.deviceSends(coilAnswerWith(0, 0x0C, false));
    m.advance(1);
    EXPECT_TRUE(m.answering());
    EXPECT_EQ(m.mb->poller().missedAnswers(), 0);
    EXPECT_EQ(m.input(), 0x03);
    EXPECT_EQ(m.mb->view().receiveLamp.get(), colors::kGrey);
    EXPECT_FALSE(m.timer(StationTimer::ModbusRxdLampOff).enabled());
}

TEST(ModbusPoll, OneMissedAnswerKeepsTheFlagUntilTheNextRequest)
{
    ModbusRig m;
    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x01));
    m.advance(200); // 500: answered
    ASSERT_TRUE(m.answering());
    m.advance(300); // 800: request 2
    EXPECT_EQ(m.mb->poller().missedAnswers(), 1);
    m.advance(200); // 1000: nothing came
    EXPECT_TRUE(m.answering());
    m.advance(299);
    EXPECT_TRUE(m.answering());
    m.advance(1); // 1300: request 3
    EXPECT_FALSE(m.answering());
    EXPECT_EQ(m.mb->poller().missedAnswers(), 2);
    m.deviceSends(coilAnswerWith(0, 0x02));
    m.advance(200);
    EXPECT_TRUE(m.answering());
    EXPECT_EQ(m.input(), 0x02);
}

TEST(ModbusPoll, ShortLongExceptionAndLateAnswersAreRejectedAndTheCycleRecovers)
{
    struct Case {
        const char* name;
        Bytes first;  // what is waiting at the first evaluation
        Bytes second; // at the second
    };
    const Bytes good = coilAnswerWith(0, 0x80);
    Bytes shortAnswer(good.begin(), good.end() - 1);
    Bytes longAnswer = good;
    longAnswer.push_back(0x00);
    Bytes exception{0x02, 0x81, 0x02};
    const std::uint16_t crc = crc16Modbus(exception.data(), exception.size());
    exception.push_back(crcLow(crc));
    exception.push_back(crcHigh(crc));
    // A late answer misses its evaluation and arrives together with the next one.
    Bytes lateAndNext = good;
    lateAndNext.insert(lateAndNext.end(), good.begin(), good.end());

    for (const Case& c : {Case{"short", shortAnswer, shortAnswer}, Case{"long", longAnswer, longAnswer},
                          Case{"exception", exception, exception}, Case{"late", {}, lateAndNext}}) {
        SCOPED_TRACE(c.name);
        ModbusRig m;
        m.advance(300);
        m.deviceSends(coilAnswerWith(0, 0x11));
        m.advance(200);
        ASSERT_EQ(m.input(), 0x11);
        m.advance(300);
        if (!c.first.empty())
            m.deviceSends(c.first);
        m.advance(200);
        m.advance(300);
        m.deviceSends(c.second);
        m.advance(200);
        EXPECT_EQ(m.input(), 0x11);
        EXPECT_FALSE(m.answering());
        EXPECT_EQ(m.rig.driver.queued(m.handle()), 0u) << "every waiting byte is taken";
        // The next good answer is taken as usual.
        m.advance(300);
        m.deviceSends(good);
        m.advance(200);
        EXPECT_EQ(m.input(), 0x80);
        EXPECT_TRUE(m.answering());
    }
}

// A line that hands over what has arrived in pieces of at most `delivered` bytes, the rest
// of the read area holding an older answer.
class ShortReadLine final : public ModbusLine {
public:
    Bytes answer;
    std::size_t delivered = 0; // bytes each read hands over
    bool isOpen() const override { return true; }
    LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override
    {
        const std::size_t got = std::min({into.size(), delivered, answer.size()});
        std::copy(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(got), into.begin());
        answer.erase(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(got));
        return got;
    }
    LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
    void applyBaudIndex(int) override {}
};

TEST(ModbusPoll, AReadThatFallsShortOfTheWaitingCountIsNotEvaluated)
{
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    ShortReadLine line;
    ModbusLink mb(scheduler, line);
    line.answer = coilAnswerWith(0, 0x07);
    line.delivered = 37;
    mb.poller().evaluateAnswer();
    ASSERT_EQ(mb.inputs().inputByte(), 0x07);

    mb.poller().rxdLampOff();
    mb.poller().substituteInputByte(0x42);

    // Only the first 20 bytes of the same answer arrive in this read; behind them the read
    // area still holds the tail of the previous one, so its CRC would hold.
    line.answer = coilAnswerWith(0, 0x07);
    line.delivered = 20;
    mb.poller().evaluateAnswer();
    EXPECT_EQ(mb.inputs().inputByte(), 0x42);
    EXPECT_EQ(mb.view().receiveLamp.get(), colors::kGrey);
    EXPECT_TRUE(mb.inputs().answering());
    EXPECT_TRUE(line.answer.empty()) << "the rest is still read away";
}

TEST(ModbusPoll, LossOfTheAdapterKeepsInputsAndFlagUntilItComesBack)
{
    ModbusRig m;
    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x21));
    m.advance(200); // 500
    ASSERT_EQ(m.input(), 0x21);

    m.rig.driver.adapters.clear();
    m.rig.link->onDevicesChanged();
    ASSERT_FALSE(m.rig.link->modbusOpen());
    const auto sent = m.writes().size();
    m.advance(3000);
    EXPECT_TRUE(m.timer(StationTimer::ModbusRequest).enabled()) << "the send tick keeps trying";
    EXPECT_FALSE(m.timer(StationTimer::ModbusReceive).enabled());
    EXPECT_EQ(m.input(), 0x21);
    EXPECT_TRUE(m.answering());
    EXPECT_EQ(m.rig.driver.writes[m.handle()].size(), sent);

    // Plugged back: the reconnection reopens both adapters and the poll resumes.
    m.rig.driver.adapters = {{"KC-5120 line"}, {"RS-485 line"}};
    m.rig.link->onDevicesChanged();
    m.advance(1500);
    ASSERT_TRUE(m.rig.link->modbusOpen());
    ASSERT_FALSE(m.writes().empty()) << "requests on the new handle";
    EXPECT_FALSE(m.answering()) << "requests without answers after the reopening";
    EXPECT_EQ(m.input(), 0x21);
}

TEST(ModbusPoll, PollRunsOnlyWhileTheAdapterIsOpen)
{
    // A single adapter is the controller line: no ModBus line, so activation starts nothing.
    LinkRig rig;
    rig.startWith({"KC-5120 line"});
    AdapterModbusLine line(rig.link->adapters());
    ModbusLink mb(rig.scheduler, line);
    mb.onActivated();
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled());
    // Enabled anyway (a reconnection that failed half way): ticks do nothing but retry.
    TimerProbe{rig.scheduler}.timer(StationTimer::ModbusRequest).start();
    rig.scheduler.advance(1000);
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::ModbusRequest).enabled());
    EXPECT_FALSE(rig.scheduler.timer(StationTimer::ModbusReceive).enabled());
    EXPECT_EQ(mb.poller().missedAnswers(), 0);
    EXPECT_EQ(mb.view().transmitLamp.get(), colors::kGrey);
}

TEST(ModbusPoll, ActivationDuringAWaitingAnswerDoesNotDisturbTheCycle)
{
    ModbusRig m;
    m.advance(300);
    m.mb->onActivated(); // Timer_txd_MB armed again while the answer is awaited
    m.advance(100);
    m.deviceSends(coilAnswerWith(0, 0x04));
    m.advance(100); // 500: answer
    EXPECT_EQ(m.input(), 0x04);
    EXPECT_EQ(m.writes().size(), 8u);
}

TEST(ModbusPoll, RequestCarriesTheAddressOfTheSettingsFrame)
{
    ModbusRig m;
    m.mb->settings().changeAddress("99");
    m.advance(300);
    ASSERT_EQ(m.writes().size(), 8u);
    EXPECT_EQ(m.writes()[0][0], 99);
    m.mb->settings().changeAddress("");
    m.advance(500);
    ASSERT_EQ(m.writes().size(), 16u);
    EXPECT_EQ(m.writes()[8][0], 0); // "00": sent like any address
}

TEST(ModbusPoll, SimulatedByteStandsUntilTheNextValidAnswer)
{
    ModbusRig m;
    m.mb->poller().substituteInputByte(0x42);
    EXPECT_EQ(m.input(), 0x42);
    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x01, false));
    m.advance(200);
    EXPECT_EQ(m.input(), 0x42);
    m.advance(300);
    m.deviceSends(coilAnswerWith(0, 0x01));
    m.advance(200);
    EXPECT_EQ(m.input(), 0x01);
}

// A byte the line does not take ends the request there: TxD stays dark, and the request
// waits for an answer in vain, as one the device did not hear.
TEST(ModbusPoll, ARequestTheLineDoesNotTakeWholeEndsThereWithTxdDark)
{
    struct Case {
        const char* name;
        std::size_t taken;               // bytes the line takes before it refuses one
        LineResult<std::size_t> refusal; // what the next write gives
    };
    const std::vector<Case> cases{
        {"first byte fails", 0, LineError::DeviceNotOpened},
        {"line full at the fourth byte", 3, std::size_t{0}},
        {"last byte fails", 7, LineError::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModbusRig m;
        auto& script = m.rig.driver.nextWrites[m.handle()];
        script.assign(c.taken, std::size_t{1});
        script.push_back(c.refusal);
        m.advance(300);
        EXPECT_EQ(joined(m.writes()), Bytes(kRequestTo2.begin(), kRequestTo2.begin() + static_cast<long>(c.taken)));
        EXPECT_EQ(m.mb->view().transmitLamp.get(), colors::kGrey);
        EXPECT_FALSE(m.timer(StationTimer::ModbusTxdLampOff).enabled());
        EXPECT_TRUE(m.timer(StationTimer::ModbusReceive).enabled());
        EXPECT_EQ(m.mb->poller().missedAnswers(), 1);

        // The next request goes out whole.
        m.advance(500);
        EXPECT_EQ(joined(m.writes()).size(), c.taken + kRequestTo2.size());
        EXPECT_EQ(m.writes().back(), Bytes{kRequestTo2.back()});
        EXPECT_EQ(m.mb->view().transmitLamp.get(), colors::kLime);
        EXPECT_EQ(m.mb->poller().missedAnswers(), 2);
    }
}

} // namespace
} // namespace darvent
