// The simulated ModBus device: its answers, exceptions, silence and late answers, its
// commands in darvent-sim, and the station polling it in-process through adapter 1 and over
// the simulator's second pseudo-terminal.
#include "core/modbus/crc16.h"
#include "core/modbus/modbus_frames.h"
#include "modbus_station_rig.h"
#include "platform/serial/tty_adapter_driver.h"
#include "platform/sim/modbus_console.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/pty_simulator.h"
#include "platform/sim/sim_adapter_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the checksum low byte first, the order Modbus RTU uses on the line. It is calculated
// before either push_back, so it covers only the bytes passed in.
Bytes withCrc(Bytes frame)
{
    const std::uint16_t crc = crc16Modbus(frame.data(), frame.size());
    frame.push_back(crcLow(crc));
    frame.push_back(crcHigh(crc));
    return frame;
}

// Moves the device to nowMs before asking how much is pending, because the bytes due by then only
// become readable through advance. Successive calls with later times return successive parts of
// one answer.
Bytes drain(ModbusDeviceModel& device, std::int64_t nowMs)
{
    device.advance(nowMs);
    Bytes out(device.pendingOutput());
    out.resize(device.readOutput(out.data(), out.size()));
    return out;
}

// Hands over the whole frame with one arrival time, so no pause can split it. Tests that need a
// pause call this twice.
void request(ModbusDeviceModel& device, const Bytes& frame, std::int64_t nowMs)
{
    device.receive(frame.data(), frame.size(), nowMs);
}

// The 37 bytes are address, function, byte count, 32 data bytes and two CRC bytes; 255 coils at
// eight to a byte need 32 bytes.
TEST(SimModbusDevice, AnswersReadCoilsOfTheBlockWithCorrectCrcAtTheLineRate)
{
    ModbusDeviceModel device;
    device.setCoil(1, true);
    device.setCoil(9, true);
    device.setCoil(255, true);
    const ModbusRequest r = makeReadCoilsRequest(2);
    request(device, Bytes(r.begin(), r.end()), 1000);
    // 5 ms turnaround, then 37 bytes at 9600 baud: about 38.5 ms on the line.
    EXPECT_EQ(device.nextDueMs(), 1000 + 5 + 2);
    // The answer starts at 1005 and a byte of ten bits takes about 1.04 ms, so the first is due at
    // 1007 in whole milliseconds. By 1020 some 14 bytes are out; by 1050 all 37 are.
    const Bytes part = drain(device, 1020);
    EXPECT_GT(part.size(), 5u);
    EXPECT_LT(part.size(), 37u);
    Bytes answer = part;
    const Bytes rest = drain(device, 1050);
    answer.insert(answer.end(), rest.begin(), rest.end());
    ASSERT_EQ(answer.size(), 37u);
    EXPECT_EQ(device.nextDueMs(), SimLinePeer::kNothingDue);
    EXPECT_EQ(answer[0], 2);
    EXPECT_EQ(answer[1], 1);
    EXPECT_EQ(answer[2], 32);
    // The place in the relay list gives the bit: coils 1, 9 and 255 are listed first and are on,
    // hence 0x07. The others are mostly their neighbours and are off, so a coil shifted by one
    // would change the result. Coil 255 is bit 6 of the last data byte.
    const AnswerEvaluation e = evaluateAnswer(answer.data(), answer.size(), RelayNumbers{1, 9, 255, 2, 8, 10, 254, 3});
    ASSERT_TRUE(e.input);
    EXPECT_EQ(*e.input, 0x07);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.answerCount(), 1u);
}

TEST(SimModbusDevice, ExceptionsOtherAddressesAndSilence)
{
    struct Case {
        const char* name;
        Bytes request;
        Bytes answer; // without CRC; empty: no answer
        // Zero leaves the device answering normally; another value is the exception code it must
        // give even to a valid request.
        std::uint8_t forced = 0;
        bool silent = false;
    };
    // The block starts at 0x2710 and holds 255 coils. So 0x270F is one too low, and a count of
    // 0x0100 is 256, one too many. An exception answer repeats the function code with 0x80 added,
    // as in 0x03 to 0x83, followed by the exception code.
    const Case cases[] = {
        {"holding registers", withCrc({2, 0x03, 0x27, 0x10, 0, 1}), {2, 0x83, 0x01}},
        {"below the block", withCrc({2, 0x01, 0x27, 0x0F, 0, 1}), {2, 0x81, 0x02}},
        {"past the block", withCrc({2, 0x01, 0x27, 0x10, 1, 0}), {2, 0x81, 0x02}},
        {"no coils", withCrc({2, 0x01, 0x27, 0x10, 0, 0}), {2, 0x81, 0x03}},
        {"forced exception", withCrc({2, 0x01, 0x27, 0x10, 0, 0xFF}), {2, 0x81, 0x04}, 4},
        {"other address", withCrc({3, 0x01, 0x27, 0x10, 0, 0xFF}), {}},
        {"broadcast", withCrc({0, 0x01, 0x27, 0x10, 0, 0xFF}), {}},
        {"silent", withCrc({2, 0x01, 0x27, 0x10, 0, 0xFF}), {}, 0, true},
        {"one coil", withCrc({2, 0x01, 0x27, 0x10, 0, 1}), {2, 0x01, 0x01, 0x01}},
    };
    for (const Case& c : cases) {
        // A new device for each case keeps a forced exception, silence or leftover bytes from
        // reaching the next one.
        ModbusDeviceModel device;
        device.setCoil(1, true);
        device.setForcedException(c.forced);
        device.setSilent(c.silent);
        request(device, c.request, 0);
        // Silence needs its own branch, since withCrc on an empty frame would still give two
        // checksum bytes.
        EXPECT_EQ(drain(device, 1000), c.answer.empty() ? Bytes{} : withCrc(c.answer)) << c.name;
    }
}

TEST(SimModbusDevice, FindsRequestsBehindNoiseAndDropsFramesBrokenByAPause)
{
    ModbusDeviceModel device;
    const ModbusRequest r = makeReadCoilsRequest(2);
    // The last two noise bytes look like the start of a request to address 2. The device must give
    // up that false start after the CRC fails and search on byte by byte, losing exactly these
    // three bytes and not the real request.
    Bytes noisy{0x55, 0x02, 0x01};
    noisy.insert(noisy.end(), r.begin(), r.end());
    request(device, noisy, 0);
    EXPECT_EQ(drain(device, 100).size(), 37u);
    EXPECT_EQ(device.rejectedByteCount(), 3u);

    request(device, Bytes(r.begin(), r.begin() + 4), 200);
    // Both halves together are a valid frame, but the pause is one millisecond over the permitted
    // gap, so they must not be joined. The request count stays at the one from the noisy frame.
    request(device, Bytes(r.begin() + 4, r.end()), 200 + ModbusDeviceModel::kFrameGapMs + 1);
    EXPECT_TRUE(drain(device, 400).empty());
    EXPECT_EQ(device.requestCount(), 1u);
}

TEST(SimModbusDevice, LateAnswersStartAfterTheStationsWait)
{
    ModbusDeviceModel device;
    device.setLateMs(250);
    const ModbusRequest r = makeReadCoilsRequest(2);
    request(device, Bytes(r.begin(), r.end()), 0);
    EXPECT_TRUE(drain(device, 200).empty());
    // Even with the 5 ms turnaround added, 250 ms plus 38.5 ms on the line ends before 300.
    EXPECT_EQ(drain(device, 300).size(), 37u);
}

TEST(SimModbusDevice, ConsoleCommands)
{
    ModbusDeviceModel device;
    ModbusConsole console(device);
    // Leading blanks are accepted, but the first word must be exactly mb, so mbx is left to other
    // handlers.
    EXPECT_TRUE(ModbusConsole::handles("  mb coil 3 on"));
    EXPECT_FALSE(ModbusConsole::handles("group 3 on"));
    EXPECT_FALSE(ModbusConsole::handles("mbx"));
    for (const char* ok :
         {"mb coil 3 on", "mb coil 255 on", "mb address 7", "mb exception 4", "mb silent on", "mb late 250"})
        EXPECT_TRUE(console.execute(ok).ok) << ok;
    EXPECT_TRUE(device.coil(3));
    EXPECT_TRUE(device.coil(255));
    EXPECT_EQ(device.address(), 7);
    EXPECT_EQ(device.forcedException(), 4);
    EXPECT_TRUE(device.silent());
    EXPECT_EQ(device.lateMs(), 250);
    // Coils are listed by number, and console commands do not count as requests.
    EXPECT_EQ(console.execute("mb status").text,
              "mb address=7 coils=3,255 requests=0 answers=0 exception=4 silent=1 late_ms=250");
    for (const char* ok : {"mb coil 3 off", "mb exception off", "mb silent off", "mb late 0"})
        EXPECT_TRUE(console.execute(ok).ok) << ok;
    EXPECT_FALSE(device.coil(3));
    EXPECT_EQ(device.forcedException(), 0);
    EXPECT_TRUE(console.execute("mb coils clear").ok);
    EXPECT_FALSE(device.coil(255));
    // These lie just outside the accepted ranges or are incomplete. Modbus addresses end at 247,
    // and an exception is cleared with off, not with 0.
    for (const char* bad : {"mb coil 0 on", "mb coil 256 on", "mb coil 3", "mb address 248", "mb exception 0",
                            "mb late -1", "mb silent maybe", "mb frobnicate"}) {
        const SimConsole::Reply reply = console.execute(bad);
        EXPECT_FALSE(reply.ok) << bad;
        EXPECT_EQ(reply.text.rfind("error: ", 0), 0u) << bad;
    }
}

// The station polls the simulated device in-process through adapter 1, on virtual time.
class InProcessModbus : public ::testing::Test {
protected:
    ControllerModel controller;
    ModbusDeviceModel device;
    std::unique_ptr<ModbusStationRig> rig;
    std::unique_ptr<SimAdapterDriver> driver;

    void SetUp() override
    {
        // The clock looks up rig at each call because the driver is built first and the rig needs
        // it. Nothing may ask for the time until rig has been assigned below.
        driver = std::make_unique<SimAdapterDriver>(controller, [this] { return rig->scheduler.now(); });
        driver->setModbusPeer(&device);
        rig = std::make_unique<ModbusStationRig>(*driver);
        driver->setDevicesChangedCallback([this] { rig->link->onDevicesChanged(); });
        // Polling starts last, when the peer and the callback are in place.
        rig->start();
    }
};

TEST_F(InProcessModbus, InputByteFollowsTheCoils)
{
    rig->scheduler.advance(600);
    EXPECT_TRUE(rig->answering());
    EXPECT_EQ(rig->input(), 0);
    device.setCoil(2, true);
    device.setCoil(8, true);
    rig->scheduler.advance(500);
    EXPECT_EQ(rig->input(), 0x82);
    // Input 2 now follows coil 200 instead of coil 2. With coil 2 off and coil 200 on, bit 1 stays
    // set and the byte remains 0x82; switching coil 200 off then leaves only bit 7, 0x80.
    rig->mb->relays().load(2, "200");
    device.setCoil(200, true);
    device.setCoil(2, false);
    rig->scheduler.advance(500);
    EXPECT_EQ(rig->input(), 0x82);
    device.setCoil(200, false);
    rig->scheduler.advance(500);
    EXPECT_EQ(rig->input(), 0x80);
    EXPECT_EQ(device.requestCount(), 4u);
}

TEST_F(InProcessModbus, SilenceExceptionsAndALateAnswerLeaveTheInputs)
{
    device.setCoil(1, true);
    rig->scheduler.advance(600);
    ASSERT_EQ(rig->input(), 0x01);
    // From here an accepted answer would turn the input to 0x00, so a lasting 0x01 shows that
    // nothing was taken over.
    device.setCoil(1, false);

    device.setSilent(true);
    rig->scheduler.advance(1000);
    EXPECT_FALSE(rig->answering());
    EXPECT_EQ(rig->input(), 0x01);
    device.setSilent(false);
    device.setForcedException(ModbusDeviceModel::kDeviceFailure);
    rig->scheduler.advance(1000);
    EXPECT_FALSE(rig->answering());
    EXPECT_EQ(rig->input(), 0x01);
    device.setForcedException(0);

    // One answer comes too late and lands with the next one: both are thrown away.
    device.setLateMs(250);
    rig->scheduler.advance(500);
    device.setLateMs(0);
    rig->scheduler.advance(500);
    EXPECT_EQ(rig->input(), 0x01);
    // Only this further round brings a usable answer, and with it the coil state changed long
    // before.
    rig->scheduler.advance(500);
    EXPECT_EQ(rig->input(), 0x00);
    EXPECT_TRUE(rig->answering());
}

TEST_F(InProcessModbus, UnpluggingKeepsTheInputsAndPluggingBackResumes)
{
    device.setCoil(4, true);
    rig->scheduler.advance(600);
    ASSERT_EQ(rig->input(), 0x08);
    driver->unplug();
    // Changed while unplugged, so 0x00 can only come from an answer received after plugging back
    // in.
    device.setCoil(4, false);
    const auto requests = device.requestCount();
    rig->scheduler.advance(3000);
    EXPECT_EQ(device.requestCount(), requests);
    EXPECT_EQ(rig->input(), 0x08);
    driver->plug();
    rig->scheduler.advance(2000);
    EXPECT_GT(device.requestCount(), requests);
    EXPECT_EQ(rig->input(), 0x00);
    EXPECT_TRUE(rig->answering());
}

// darvent-sim's second pseudo-terminal, opened by the station's tty driver, in real time.
TEST(PtyModbus, StationFollowsTheCoilsOverTheSimulatorsSecondLine)
{
    ControllerModel controller;
    ModbusDeviceModel device;
    PtySimulator simulator(controller, [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    });
    simulator.setModbusPeer(&device);
    std::string error;
    ASSERT_TRUE(simulator.open(error)) << error;
    TtyAdapterDriver driver;
    // The controller line comes first and the ModBus line second.
    driver.setExplicitPorts({simulator.controllerPath(), simulator.modbusPath()});
    ModbusStationRig rig(driver);
    rig.start();
    ASSERT_TRUE(rig.link->modbusOpen());

    // The simulator moves bytes only when serviced, so the real-time wait has to call this while
    // the station runs.
    const auto serve = [&] { simulator.service(); };
    device.setCoil(3, true);
    EXPECT_TRUE(rig.runRealTime(std::chrono::seconds(5), serve, [&] { return rig.input() == 0x04; }));
    EXPECT_TRUE(rig.answering());
    device.setCoil(3, false);
    // Both coils change before the simulator is serviced again. Coil 6 alone gives bit 5, 0x20,
    // which must also outlast the silence below.
    device.setCoil(6, true);
    EXPECT_TRUE(rig.runRealTime(std::chrono::seconds(5), serve, [&] { return rig.input() == 0x20; }));
    device.setSilent(true);
    EXPECT_TRUE(rig.runRealTime(std::chrono::seconds(5), serve, [&] { return !rig.answering(); }));
    EXPECT_EQ(rig.input(), 0x20);
}

} // namespace
} // namespace darvent
