// The in-process adapters of the simulated installation: listing, opening, moving bytes in
// virtual time, and pulling the adapters out and plugging them back.
#include "core/protocol/crc8.h"
#include "platform/sim/sim_adapter_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace darvent {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A device on the ModBus line that answers every write with the same bytes reversed.
class ReversingPeer final : public SimLinePeer {
public:
    // The peer has no timing of its own; its output arises in receive and can be read at once.
    void advance(std::int64_t) override {}
    // The reversal works on each call separately, so the answer depends on how the bytes were
    // split: 1 2 3 in one call gives 3 2 1, but 1 2 and then 3 gives 2 1 3.
    void receive(const std::uint8_t* data, std::size_t size, std::int64_t) override
    {
        for (std::size_t i = size; i > 0; --i)
            m_out.push_back(data[i - 1]);
    }
    std::size_t pendingOutput() const override { return m_out.size(); }
    std::size_t readOutput(std::uint8_t* buffer, std::size_t size) override
    {
        std::size_t n = 0;
        // Stops at the caller's size or at the end of the queue, whichever comes first; what does
        // not fit stays for the next read.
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

    // An empty identity leaves the choice to the description. A failure is recorded and returns
    // null, so callers assert on the pointer before using it.
    std::unique_ptr<SerialLine> open(const char* description, std::string identity = {})
    {
        LineResult<std::unique_ptr<SerialLine>> opened = driver.open(AdapterEntry{description, identity});
        EXPECT_TRUE(opened.ok()) << description;
        return opened ? std::move(*opened) : nullptr;
    }

    // Gives nullopt when opening succeeds. The opened line is a local and is destroyed on return,
    // so a successful probe leaves the adapter closed again.
    std::optional<LineError> openError(const char* description, std::string identity = {})
    {
        const LineResult<std::unique_ptr<SerialLine>> opened = driver.open(AdapterEntry{description, identity});
        return opened ? std::nullopt : std::optional<LineError>{opened.error()};
    }

    // Reads the line every 10 ms for ms milliseconds and returns everything read.
    Bytes poll(SerialLine& line, std::int64_t ms)
    {
        Bytes all;
        std::vector<std::uint8_t> area(65536);
        // The clock moves before each read, so poll(line, 10) makes a single read 10 ms later and
        // poll(line, 600) makes sixty.
        for (std::int64_t end = now + ms; now < end;) {
            now += 10;
            const LineResult<std::size_t> got = line.readWaiting(area);
            EXPECT_TRUE(got.ok());
            // Only the first *got bytes of the area belong to this read; the rest is left from
            // earlier ones.
            if (got)
                all.insert(all.end(), area.begin(), area.begin() + static_cast<std::ptrdiff_t>(*got));
        }
        return all;
    }

    static std::size_t written(SerialLine& line, const Bytes& bytes)
    {
        const LineResult<std::size_t> took = line.write(bytes);
        EXPECT_TRUE(took.ok());
        return took ? *took : 0;
    }

    // A frame is 337 bytes: 0x91 at the front and, in the last byte, the CRC-8 over the 336 before
    // it, marker included. Adding 337 to i instead of subtracting it from the size keeps short
    // input from wrapping around.
    static bool containsFrame(const Bytes& s)
    {
        for (std::size_t i = 0; i + 337 <= s.size(); ++i)
            if (s[i] == 0x91 && crc8(&s[i], 336) == s[i + 336])
                return true;
        return false;
    }

    std::int64_t now = 5'000;
    ControllerModel model{3};
    // The driver refers to the model and reads the clock through the lambda, so both are declared
    // before it. Time stands still unless a test or poll moves it.
    SimAdapterDriver driver{model, [this] { return now; }};
    int deviceChanges = 0;
};

TEST_F(SimAdapterDriverTest, ListsAndOpensTheTwoAdapters)
{
    const LineResult<AdapterList> listed = driver.listAdapters();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(*listed, (AdapterList{{"DARVENT KC-5120 (sim)", "DARVENT_KC-5120_SIM0001"},
                                    {"DARVENT RS-485 (sim)", "DARVENT_RS-485_SIM0002"}}));
    // An identity names its adapter whatever the description says.
    EXPECT_EQ(openError("DARVENT KC-5120 (sim)", "DARVENT_KC-5120_SIM0009"), LineError::DeviceNotFound);
    {
        // The inner scope closes this line again at its end; without that, opening the same
        // adapter by description below would be refused.
        const std::unique_ptr<SerialLine> byIdentity = open("", "DARVENT_RS-485_SIM0002");
        ASSERT_TRUE(byIdentity);
        EXPECT_TRUE(driver.isOpen(SimAdapterDriver::kModbusAdapter));
        EXPECT_FALSE(driver.isOpen(SimAdapterDriver::kControllerAdapter));
    }

    std::unique_ptr<SerialLine> controller = open("DARVENT KC-5120 (sim)");
    const std::unique_ptr<SerialLine> modbus = open("DARVENT RS-485 (sim)");
    ASSERT_TRUE(controller);
    ASSERT_TRUE(modbus);
    // An adapter that exists but is in use gives a different error from one that is not there, as
    // the next check shows.
    EXPECT_EQ(openError("DARVENT KC-5120 (sim)"), LineError::DeviceNotOpened) << "already open";
    EXPECT_EQ(openError("FT232R USB UART"), LineError::DeviceNotFound);

    EXPECT_TRUE(controller->setRate(LineRate{53}).ok());
    EXPECT_TRUE(modbus->setRate(LineRate{312}).ok());
    EXPECT_EQ(driver.divisor(0), 53);
    EXPECT_EQ(driver.divisor(1), 312);
    // A divisor of 0 is refused and must leave the earlier 312 in force.
    const LineResult<void> zero = modbus->setRate(LineRate{0});
    ASSERT_FALSE(zero.ok());
    EXPECT_EQ(zero.error(), LineError::InvalidBaudRate);
    EXPECT_EQ(driver.divisor(1), 312);

    // Destroying the line object is what closes the adapter; the other adapter is not affected.
    controller.reset();
    EXPECT_FALSE(driver.isOpen(0));
    EXPECT_TRUE(driver.isOpen(1));
    EXPECT_EQ(openError("DARVENT KC-5120 (sim)"), std::nullopt) << "free again after close";
}

TEST_F(SimAdapterDriverTest, ControllerLineCarriesFramesAndAcknowledgements)
{
    const std::unique_ptr<SerialLine> line = open(SimAdapterDriver::kControllerDescription);
    ASSERT_TRUE(line);
    // 600 ms is longer than the half-second frame period, so at least one whole frame goes by.
    EXPECT_TRUE(containsFrame(poll(*line, 600)));

    now += 100; // quiet line between frames
    // A command is index, value and the CRC-8 over those two. Index 95 with value 1 switches the
    // blocks that are present, which is why block 1 reads 0xFF afterwards.
    Bytes command{95, 1, 0};
    command[2] = crc8(command.data(), 2);
    EXPECT_EQ(written(*line, command), 3u);
    const Bytes answer = poll(*line, 10);
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[0], 0x92);
    EXPECT_EQ(answer[1], 95);
    EXPECT_EQ(model.block(1).zoneState, 0xFF);

    const LineResult<std::size_t> unsent = line->unsentBytes();
    ASSERT_TRUE(unsent.ok());
    EXPECT_EQ(*unsent, 0u);
}

TEST_F(SimAdapterDriverTest, ModbusLineWithoutDeviceTakesWritesAndStaysQuiet)
{
    const std::unique_ptr<SerialLine> line = open(SimAdapterDriver::kModbusDescription);
    ASSERT_TRUE(line);
    // With no peer set, the bytes are accepted in full and go nowhere. The silence that follows
    // also shows that the controller's status frames do not leak onto this line.
    const Bytes request{0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x3D, 0xCC};
    EXPECT_EQ(written(*line, request), 8u);
    EXPECT_TRUE(poll(*line, 1000).empty());
}

TEST_F(SimAdapterDriverTest, ModbusLineReachesItsDevice)
{
    // The driver is given the device's address, so the device has to exist for as long as the line
    // is in use.
    ReversingPeer device;
    driver.setModbusPeer(&device);
    const std::unique_ptr<SerialLine> line = open(SimAdapterDriver::kModbusDescription);
    ASSERT_TRUE(line);
    EXPECT_EQ(written(*line, Bytes{1, 2, 3}), 3u);
    EXPECT_EQ(poll(*line, 10), (Bytes{3, 2, 1}));
    EXPECT_EQ(model.validCommandCount(), 0u) << "ModBus bytes never reach the controller";
}

TEST_F(SimAdapterDriverTest, UnplugAndPlugBack)
{
    std::unique_ptr<SerialLine> controller = open(SimAdapterDriver::kControllerDescription);
    std::unique_ptr<SerialLine> modbus = open(SimAdapterDriver::kModbusDescription);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(modbus);
    // A frame needs about 58.5 ms on the line, so 20 ms stops in the middle of the first one.
    poll(*controller, 20); // part of a frame has been read, the rest is under way

    driver.unplug();
    EXPECT_EQ(deviceChanges, 1);
    EXPECT_FALSE(driver.plugged());
    LineResult<AdapterList> listed = driver.listAdapters();
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());
    EXPECT_EQ(openError(SimAdapterDriver::kControllerDescription), LineError::DeviceNotFound);

    // Every call on a line of the pulled adapters fails with an IO error.
    const auto failsWithIoError = [](SerialLine& line) {
        std::uint8_t buffer[8] = {};
        const LineResult<std::size_t> read = line.readWaiting(buffer);
        const LineResult<std::size_t> written = line.write(std::span(buffer).first(3));
        const LineResult<std::size_t> unsent = line.unsentBytes();
        // Divisor 53 is accepted on a live line, so a failure here comes from the missing adapter
        // and not from the rate.
        const LineResult<void> rate = line.setRate(LineRate{53});
        // Each error is read only after its result has been found to have failed.
        return !read && read.error() == LineError::IoError && !written && written.error() == LineError::IoError &&
               !unsent && unsent.error() == LineError::IoError && !rate && rate.error() == LineError::IoError;
    };
    EXPECT_TRUE(failsWithIoError(*controller));
    EXPECT_TRUE(failsWithIoError(*modbus));

    now += 10'000;
    driver.plug();
    EXPECT_EQ(deviceChanges, 2);
    listed = driver.listAdapters();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 2u);
    EXPECT_TRUE(failsWithIoError(*controller)) << "a line of the pulled adapter stays dead";
    // The old line object still exists, yet the adapter counts as closed, since the line belongs
    // to the adapter that was pulled out.
    EXPECT_FALSE(driver.isOpen(0));
    controller.reset();
    modbus.reset();

    const std::unique_ptr<SerialLine> again = open(SimAdapterDriver::kControllerDescription);
    ASSERT_TRUE(again);
    const Bytes stream = poll(*again, 600);
    ASSERT_FALSE(stream.empty());
    // Without dropping the unread rest of the frame, the new line would start with bytes from its
    // middle.
    EXPECT_EQ(stream[0], 0x91) << "nothing of the frame cut by the unplugging is left over";
    EXPECT_TRUE(containsFrame(stream));
}

TEST_F(SimAdapterDriverTest, UnplugAndPlugAreReportedOnlyOnChange)
{
    // The adapters start out plugged in, so this call changes nothing and must not be reported;
    // the same goes for the second unplug.
    driver.plug();
    EXPECT_EQ(deviceChanges, 0);
    driver.unplug();
    driver.unplug();
    EXPECT_EQ(deviceChanges, 1);
}

} // namespace
} // namespace darvent
