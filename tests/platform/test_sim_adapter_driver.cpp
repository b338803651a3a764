// The in-process adapter driver of the simulated installation: listing, opening, moving
// bytes in virtual time, and pulling the adapters out and plugging them back.
#include "core/protocol/crc8.h"
#include "platform/sim/sim_adapter_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace darvent {
namespace {

using namespace adapter_status;
using Bytes = std::vector<std::uint8_t>;

// A device on the ModBus line that answers every write with the same bytes reversed.
class ReversingPeer final : public SimLinePeer {
public:
    void advance(std::int64_t) override {}
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t) override
    {
        for (std::size_t i = size; i > 0; --i)
            m_out.push_back(data[i - 1]);
    }
    std::size_t pendingOutput() const override { return m_out.size(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size) override
    {
        std::size_t n = 0;
        for (; n < size && !m_out.empty(); ++n) {
            buffer[n] = m_out.front();
            m_out.pop_front();
        }
        return n;
    }
    void discardOutput() override { m_out.clear(); }
    std::int64_t nextDueMs() const override { return kNothingDue; }

private:
    std::deque<std::uint8_t> m_out;
};

class SimAdapterDriverTest : public ::testing::Test {
protected:
    SimAdapterDriverTest()
    {
        driver.setDevicesChangedCallback([this] { ++deviceChanges; });
    }

    AdapterHandle open(const char* description)
    {
        AdapterHandle handle = 0;
        EXPECT_EQ(driver.openByDescription(description, handle), kOk);
        return handle;
    }

    // Reads the handle every 10 ms for ms milliseconds and returns everything read.
    Bytes poll(AdapterHandle handle, std::int64_t ms)
    {
        Bytes all;
        for (std::int64_t end = now + ms; now < end;) {
            now += 10;
            AdapterQueues queues;
            EXPECT_EQ(driver.getStatus(handle, queues), kOk);
            if (queues.receive == 0)
                continue;
            Bytes chunk(queues.receive);
            std::uint32_t got = 0;
            EXPECT_EQ(driver.read(handle, chunk.data(), queues.receive, got), kOk);
            EXPECT_EQ(got, queues.receive);
            all.insert(all.end(), chunk.begin(), chunk.end());
        }
        return all;
    }

    static bool containsFrame(const Bytes& s)
    {
        for (std::size_t i = 0; i + 337 <= s.size(); ++i)
            if (s[i] == 0x91 && crc8(&s[i], 336) == s[i + 336])
                return true;
        return false;
    }

    std::int64_t now = 5'000;
    ControllerModel model{3};
    SimAdapterDriver driver{model, [this] { return now; }};
    int deviceChanges = 0;
};

TEST_F(SimAdapterDriverTest, ListsAndOpensTheTwoAdapters)
{
    std::uint32_t count = 0;
    ASSERT_EQ(driver.countAdapters(count), kOk);
    EXPECT_EQ(count, 2u);
    std::string description;
    ASSERT_EQ(driver.describe(0, description), kOk);
    EXPECT_EQ(description, "DARVENT KC-5120 (sim)");
    ASSERT_EQ(driver.describe(1, description), kOk);
    EXPECT_EQ(description, "DARVENT RS-485 (sim)");
    EXPECT_EQ(driver.describe(2, description), kDeviceNotFound);

    const AdapterHandle controller = open("DARVENT KC-5120 (sim)");
    const AdapterHandle modbus = open("DARVENT RS-485 (sim)");
    EXPECT_NE(controller, 0u);
    EXPECT_NE(controller, modbus);
    AdapterHandle other = 0;
    EXPECT_EQ(driver.openByDescription("DARVENT KC-5120 (sim)", other), kDeviceNotOpened) << "already open";
    EXPECT_EQ(driver.openByDescription("FT232R USB UART", other), kDeviceNotFound);

    EXPECT_EQ(driver.setDivisor(controller, 53), kOk);
    EXPECT_EQ(driver.setDivisor(modbus, 312), kOk);
    EXPECT_EQ(driver.setUsbParameters(controller, 1024, 1024), kOk);
    EXPECT_EQ(driver.setFlowControl(controller, 0, 0x10, 0x13), kOk);
    EXPECT_EQ(driver.divisor(0), 53);
    EXPECT_EQ(driver.divisor(1), 312);

    AdapterQueues queues;
    EXPECT_EQ(driver.getStatus(0xDEAD, queues), kInvalidHandle);
    EXPECT_EQ(driver.close(controller), kOk);
    EXPECT_FALSE(driver.isOpen(0));
    EXPECT_EQ(driver.close(controller), kInvalidHandle);
    EXPECT_EQ(driver.openByDescription("DARVENT KC-5120 (sim)", other), kOk) << "free again after close";
}

TEST_F(SimAdapterDriverTest, ControllerLineCarriesFramesAndAcknowledgements)
{
    const AdapterHandle handle = open(SimAdapterDriver::kControllerDescription);
    EXPECT_TRUE(containsFrame(poll(handle, 600)));

    now += 100; // quiet line between frames
    Bytes command{95, 1, 0};
    command[2] = crc8(command.data(), 2);
    std::uint32_t written = 0;
    ASSERT_EQ(driver.write(handle, command.data(), 3, written), kOk);
    EXPECT_EQ(written, 3u);
    const Bytes answer = poll(handle, 10);
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[0], 0x92);
    EXPECT_EQ(answer[1], 95);
    EXPECT_EQ(model.block(1).zoneState, 0xFF);

    AdapterQueues queues;
    ASSERT_EQ(driver.getStatus(handle, queues), kOk);
    EXPECT_EQ(queues.transmit, 0u);
}

TEST_F(SimAdapterDriverTest, ModbusLineWithoutDeviceTakesWritesAndStaysQuiet)
{
    const AdapterHandle handle = open(SimAdapterDriver::kModbusDescription);
    const Bytes request{0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x3D, 0xCC};
    std::uint32_t written = 0;
    ASSERT_EQ(driver.write(handle, request.data(), 8, written), kOk);
    EXPECT_EQ(written, 8u);
    EXPECT_TRUE(poll(handle, 1000).empty());
}

TEST_F(SimAdapterDriverTest, ModbusLineReachesItsDevice)
{
    ReversingPeer device;
    driver.setModbusPeer(&device);
    const AdapterHandle handle = open(SimAdapterDriver::kModbusDescription);
    const Bytes request{1, 2, 3};
    std::uint32_t written = 0;
    ASSERT_EQ(driver.write(handle, request.data(), 3, written), kOk);
    EXPECT_EQ(poll(handle, 10), (Bytes{3, 2, 1}));
    EXPECT_EQ(model.validCommandCount(), 0u) << "ModBus bytes never reach the controller";
}

TEST_F(SimAdapterDriverTest, UnplugAndPlugBack)
{
    const AdapterHandle controller = open(SimAdapterDriver::kControllerDescription);
    const AdapterHandle modbus = open(SimAdapterDriver::kModbusDescription);
    poll(controller, 20); // part of a frame has been read, the rest is under way

    driver.unplug();
    EXPECT_EQ(deviceChanges, 1);
    EXPECT_FALSE(driver.plugged());
    std::uint32_t count = 9;
    ASSERT_EQ(driver.countAdapters(count), kOk);
    EXPECT_EQ(count, 0u);
    std::string description;
    EXPECT_EQ(driver.describe(0, description), kDeviceNotFound);
    AdapterHandle handle = 0;
    EXPECT_EQ(driver.openByDescription(SimAdapterDriver::kControllerDescription, handle), kDeviceNotFound);

    AdapterQueues queues;
    std::uint8_t buffer[8];
    std::uint32_t n = 0;
    EXPECT_EQ(driver.getStatus(controller, queues), kIoError);
    EXPECT_EQ(driver.getStatus(modbus, queues), kIoError);
    EXPECT_EQ(driver.read(controller, buffer, sizeof buffer, n), kIoError);
    EXPECT_EQ(driver.write(controller, buffer, 3, n), kIoError);
    EXPECT_EQ(n, 0u);

    now += 10'000;
    driver.plug();
    EXPECT_EQ(deviceChanges, 2);
    ASSERT_EQ(driver.countAdapters(count), kOk);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(driver.getStatus(controller, queues), kIoError) << "a handle of the pulled adapter stays dead";
    EXPECT_EQ(driver.close(controller), kOk);
    EXPECT_EQ(driver.close(modbus), kOk);

    const AdapterHandle again = open(SimAdapterDriver::kControllerDescription);
    const Bytes stream = poll(again, 600);
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream[0], 0x91) << "nothing of the frame cut by the unplugging is left over";
    EXPECT_TRUE(containsFrame(stream));
}

TEST_F(SimAdapterDriverTest, UnplugAndPlugAreReportedOnlyOnChange)
{
    driver.plug();
    EXPECT_EQ(deviceChanges, 0);
    driver.unplug();
    driver.unplug();
    EXPECT_EQ(deviceChanges, 1);
}

} // namespace
} // namespace darvent
