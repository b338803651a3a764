// The simulated installation on pseudo-terminals, seen from the station's end of the line:
// status frames come out of the controller line and a command frame is acknowledged.
#include "core/protocol/crc8.h"
#include "platform/sim/pty_simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A steady clock keeps the deadlines right when the system time is changed.
std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class PtySimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(simulator.open(error)) << error;
        // O_NOCTTY stops the line from becoming the test's controlling terminal. O_NONBLOCK makes
        // a read on an empty line return at once, which ends the read loop in serveUntil.
        station = ::open(simulator.controllerPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(station, 0) << simulator.controllerPath();
    }
    void TearDown() override
    {
        if (station >= 0)
            ::close(station);
    }

    // Runs the simulator and reads the station's end until done(stream) or the deadline.
    template <typename Done>
    Bytes serveUntil(Done done, std::int64_t deadlineMs = 3000)
    {
        // Each check sees everything received so far, so a frame split over several reads is still
        // found. Reaching the deadline is not reported; callers must examine the returned bytes
        // themselves.
        Bytes stream;
        const std::int64_t end = steadyMs() + deadlineMs;
        while (!done(stream) && steadyMs() < end) {
            simulator.pollOnce(-1, 5);
            std::uint8_t buffer[1024];
            for (ssize_t n; (n = ::read(station, buffer, sizeof buffer)) > 0;)
                stream.insert(stream.end(), buffer, buffer + n);
        }
        return stream;
    }

    // Returns the start of the first valid status frame, or -1. A frame is 337 bytes: 0x91, 335
    // more, then a CRC-8 over the first 336. The CRC is needed because 0x91 can also occur inside
    // the data.
    static long findFrame(const Bytes& s)
    {
        for (std::size_t i = 0; i + 337 <= s.size(); ++i)
            if (s[i] == 0x91 && crc8(&s[i], 336) == s[i + 336])
                return static_cast<long>(i);
        return -1;
    }

    ControllerModel model{5};
    // Declared after model, which its initializer uses.
    PtySimulator simulator{model, steadyMs};
    int station = -1;
};

TEST_F(PtySimulatorTest, LinesAreRawPseudoTerminals)
{
    EXPECT_EQ(simulator.controllerPath().rfind("/dev/pts/", 0), 0u);
    EXPECT_EQ(simulator.modbusPath().rfind("/dev/pts/", 0), 0u);
    EXPECT_NE(simulator.controllerPath(), simulator.modbusPath());
    termios t{};
    // Binary frames depend on these settings: ICANON would hold bytes back until a line end, ECHO
    // would return them to the sender, and OPOST could turn 0x0A into 0x0D 0x0A.
    ASSERT_EQ(::tcgetattr(station, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "no line editing, no echo";
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(PtySimulatorTest, StatusFrameArrivesAndCommandIsAcknowledged)
{
    model.setContactGroup(3, true);
    const Bytes frames = serveUntil([](const Bytes& s) { return findFrame(s) >= 0; });
    const long at = findFrame(frames);
    ASSERT_GE(at, 0) << "no valid status frame within 3 s (" << frames.size() << " bytes)";
    // The 1 skips the leading 0x91. Contact group 3 is bit 2, hence 0x04.
    EXPECT_EQ(frames[static_cast<std::size_t>(at) + 1 + 323], 0x04);

    std::uint8_t command[3] = {96, 90, 0};
    command[2] = crc8(command, 2);
    ASSERT_EQ(::write(station, command, 3), 3);
    // The acknowledgement repeats the command's first byte, 96, after 0x92 and closes with its own
    // CRC.
    std::uint8_t ack[3] = {0x92, 96, 0};
    ack[2] = crc8(ack, 2);
    // Status frames may surround the acknowledgement, so it is looked for at every offset.
    const Bytes after = serveUntil([&](const Bytes& s) {
        for (std::size_t i = 0; i + 3 <= s.size(); ++i)
            if (s[i] == ack[0] && s[i + 1] == ack[1] && s[i + 2] == ack[2])
                return true;
        return false;
    });
    EXPECT_EQ(model.heartbeatCount(), 1u);
    EXPECT_EQ(model.lastHeartbeatValue(), 90);
    // The wait also ends at its deadline, so the bytes are searched again to decide the result.
    bool acknowledged = false;
    for (std::size_t i = 0; i + 3 <= after.size(); ++i)
        acknowledged = acknowledged || (after[i] == ack[0] && after[i + 1] == ack[1] && after[i + 2] == ack[2]);
    EXPECT_TRUE(acknowledged);
}

TEST_F(PtySimulatorTest, ModbusLineTakesBytesAndStaysQuiet)
{
    const int modbus = ::open(simulator.modbusPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(modbus, 0);
    const std::uint8_t request[8] = {0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x3D, 0xCC};
    EXPECT_EQ(::write(modbus, request, sizeof request), 8);
    // The condition is never true, so the simulator runs for the full 300 ms and has time to react
    // to the request.
    serveUntil([](const Bytes&) { return false; }, 300);
    std::uint8_t buffer[64];
    // An empty nonblocking line gives -1, so a value below 1 means no byte came back.
    EXPECT_LT(::read(modbus, buffer, sizeof buffer), 1);
    EXPECT_EQ(model.validCommandCount(), 0u);
    ::close(modbus);
}

TEST_F(PtySimulatorTest, WaitsInsteadOfSpinningWhileTheLineIsQuiet)
{
    // Without status frames to send, pollOnce has no output to wake up for.
    model.setSilent(true);
    const std::int64_t start = steadyMs();
    int rounds = 0;
    while (steadyMs() - start < 300) {
        simulator.pollOnce(-1, PtySimulator::kMaxWaitMs);
        ++rounds;
    }
    // Full waits fit 300 / kMaxWaitMs times; the 2 allows for rounding and the round that crosses
    // the end. A loop that returned at once would far exceed this.
    EXPECT_LE(rounds, 300 / PtySimulator::kMaxWaitMs + 2);
}

} // namespace
} // namespace darvent
