// The on-board port probe and the fallback port, pointed at pseudo-terminals, a device that
// is no terminal and paths that do not exist.
#include "platform/serial/tty_line.h"
#include "platform/serial/tty_serial_ports.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace darvent {
namespace {

// Both descriptors are public because tests close the slave end themselves. They must then set it
// to -1, or the destructor would close that number again.
struct Pty {
    Pty()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = name;
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Needs the test's slave end to be open still.
    std::uint32_t rate() const
    {
        std::uint32_t baud = 0;
        EXPECT_EQ(tty_line::readRate(slave, baud), 0);
        return baud;
    }

    int master = -1;
    int slave = -1;
    std::string path;
};

// Works only while no input is waiting, since a byte to read also gives false. The master stays
// non-blocking afterwards.
bool masterSeesReader(int master)
{
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    char byte = 0;
    errno = 0;
    return ::read(master, &byte, 1) < 0 && errno == EAGAIN;
}

const char* const kMissing = "/nonexistent/ttyS3";

TEST(TtySerialPorts, ProbeOpensConfiguresAndClosesEachPortNumber)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    // One path for each outcome: a terminal, a missing device, and a device that opens but takes
    // no terminal settings. Asking for another number would throw.
    const std::map<int, std::string> paths{{0, pty.path}, {1, kMissing}, {2, "/dev/null"}};
    std::vector<int> asked;
    TtySerialPorts ports(
        [&](int n) {
            asked.push_back(n);
            return paths.at(n);
        },
        kMissing);

    struct Case {
        int n;
        PortResult result;
    };
    for (const Case& c :
         {Case{0, PortResult::Configured}, Case{1, PortResult::NotOpened}, Case{2, PortResult::SettingsRefused}})
        EXPECT_EQ(ports.probe(c.n), c.result) << "port " << c.n;
    // The path is looked up once for each probe, at the time of the probe, and probing leaves the
    // fallback port alone.
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(ports.fallbackOpen());

    // The probe has closed its descriptor by now, but the test's slave end keeps the terminal and
    // its settings alive.
    EXPECT_EQ(pty.rate(), 57600u);
    termios line{};
    ASSERT_EQ(::tcgetattr(pty.slave, &line), 0);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);

    // The probe closed the port again.
    ::close(pty.slave);
    // With this end gone, only a descriptor left open by the probe could still count as a reader.
    pty.slave = -1;
    EXPECT_FALSE(masterSeesReader(pty.master));
}

TEST(TtySerialPorts, FallbackIsConfiguredAndKeptOpen)
{
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    // Numbered ports all lead to a missing path, so success can come only from the fallback path.
    TtySerialPorts ports([](int) { return std::string(kMissing); }, pty.path);

    EXPECT_EQ(ports.openFallback(), PortResult::Configured);
    EXPECT_TRUE(ports.fallbackOpen());
    EXPECT_EQ(pty.rate(), 57600u);

    // Held open: with the test's own end of the terminal gone, the installation side still
    // sees a reader; without one its read fails with EIO.
    ::close(pty.slave);
    pty.slave = -1;
    EXPECT_TRUE(masterSeesReader(pty.master));
}

TEST(TtySerialPorts, FallbackThatCannotBeUsedIsNotKept)
{
    struct Case {
        const char* path;
        PortResult result;
    };
    // The second case does open its device but is refused the settings, so a successful open alone
    // must not count as a fallback in use.
    for (const Case& c : {Case{kMissing, PortResult::NotOpened}, Case{"/dev/null", PortResult::SettingsRefused}}) {
        TtySerialPorts ports([](int) { return std::string(kMissing); }, c.path);
        EXPECT_EQ(ports.openFallback(), c.result) << c.path;
        EXPECT_FALSE(ports.fallbackOpen()) << c.path;
    }
}

TEST(TtySerialPorts, OnBoardPortNumbersAreTtyS)
{
    EXPECT_EQ(TtySerialPorts::defaultPortPath(0), "/dev/ttyS0");
    EXPECT_EQ(TtySerialPorts::defaultPortPath(1), "/dev/ttyS1");
    // A number of two digits is appended whole.
    EXPECT_EQ(TtySerialPorts::defaultPortPath(29), "/dev/ttyS29");
}

} // namespace
} // namespace darvent
