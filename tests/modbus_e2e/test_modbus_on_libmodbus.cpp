// The station's ModBus poll over a pseudo-terminal against libmodbus's RTU server: the
// request must be one that an independent implementation accepts (address, function, coil
// block, CRC), and the input byte must follow the server's coils.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "libmodbus_coil_server.h"
#include "platform/modbus_station_rig.h"
#include "platform/serial/tty_adapter_driver.h"

namespace darvent {
namespace {

using namespace std::chrono_literals;

// Adapter 0, the controller line: a pseudo-terminal that nobody answers on.
struct QuietLine {
    int master = -1;
    int slave = -1;
    std::string path;
    QuietLine()
    {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master, &slave, name, &raw, nullptr) == 0)
            path = name;
    }
    ~QuietLine()
    {
        ::close(master);
        ::close(slave);
    }
};

class ModbusOnLibmodbus : public ::testing::Test {
protected:
    LibmodbusCoilServer server{2};
    QuietLine controller;
    TtyAdapterDriver driver;
    std::unique_ptr<ModbusStationRig> rig;

    void SetUp() override
    {
        ASSERT_FALSE(controller.path.empty());
        driver.setExplicitPorts({controller.path, server.slavePath()});
        rig = std::make_unique<ModbusStationRig>(driver);
        rig->start();
        ASSERT_TRUE(rig->link->modbusOpen());
    }

    bool waitFor(std::function<bool()> done)
    {
        return rig->runRealTime(
            8s, [] {}, std::move(done));
    }
};

TEST_F(ModbusOnLibmodbus, InputByteFollowsTheServersCoils)
{
    RelayNumberFields& relays = rig->mb->relays();
    relays.keyReleased(2, "9");
    relays.keyReleased(8, "255");
    ASSERT_TRUE(waitFor([&] { return rig->answering(); })) << "libmodbus never answered";
    EXPECT_EQ(rig->input(), 0x00);

    server.setRelay(1, true);
    server.setRelay(9, true);
    server.setRelay(255, true);
    server.setRelay(8, true); // no group reads relay 8 now
    EXPECT_TRUE(waitFor([&] { return rig->input() == 0x83; })) << int(rig->input());

    server.setRelay(1, false);
    server.setRelay(3, true);
    server.setRelay(255, false);
    EXPECT_TRUE(waitFor([&] { return rig->input() == 0x06; })) << int(rig->input());
    EXPECT_TRUE(rig->answering());
    EXPECT_GE(server.replies(), 3);
}

TEST_F(ModbusOnLibmodbus, AnotherAddressGoesUnansweredAndTheInputsStay)
{
    server.setRelay(5, true);
    ASSERT_TRUE(waitFor([&] { return rig->input() == 0x10; }));
    rig->mb->settings().changeAddress("0");
    rig->mb->settings().changeAddress("07");
    server.setRelay(5, false);
    EXPECT_TRUE(waitFor([&] { return !rig->answering(); }));
    EXPECT_EQ(rig->input(), 0x10);
    rig->mb->settings().changeAddress("0");
    rig->mb->settings().changeAddress("02");
    EXPECT_TRUE(waitFor([&] { return rig->answering() && rig->input() == 0x00; }));
}

} // namespace
} // namespace darvent
