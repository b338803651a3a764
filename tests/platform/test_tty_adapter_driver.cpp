// The tty adapter driver against pseudo-terminal pairs: the test holds the master side and
// plays the installation; the driver opens the slave side as an adapter.
#include "platform/serial/tty_adapter_driver.h"
#include "platform/serial/tty_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace darvent {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Pty {
public:
    Pty()
    {
        // The terminal starts with the system's cooked defaults (echo, line editing); making
        // it raw is the driver's job.
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty()
    {
        closeMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    int master() const { return m_master; }
    int slave() const { return m_slave; }
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    void send(const std::vector<std::uint8_t>& bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Bytes already waiting at the master side, taken without waiting.
    std::size_t takePending() const
    {
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // What has reached the master side, collected until `expected` bytes are there or the
    // deadline passes.
    std::vector<std::uint8_t> receive(std::size_t expected) const
    {
        std::vector<std::uint8_t> bytes;
        const auto deadline = Clock::now() + 2s;
        std::uint8_t chunk[4096];
        while (bytes.size() < expected && Clock::now() < deadline) {
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            else
                ::usleep(1000);
        }
        return bytes;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 0)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Polls until the condition holds or two seconds pass: pseudo-terminals hand bytes over
// through a kernel work queue, so they arrive shortly after the write, not during it.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + 2s;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        ::usleep(500);
    }
    return true;
}

class TtyAdapterDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Pty& pty : m_pty)
            ASSERT_TRUE(pty.ok());
        m_driver.setExplicitPorts({m_pty[0].path(), m_pty[1].path()});
    }

    AdapterHandle open(const Pty& pty)
    {
        AdapterHandle handle = 0;
        EXPECT_EQ(m_driver.openByDescription(pty.path(), handle), adapter_status::kOk);
        return handle;
    }

    std::uint32_t receiveQueue(AdapterHandle handle)
    {
        AdapterQueues queues;
        EXPECT_EQ(m_driver.getStatus(handle, queues), adapter_status::kOk);
        return queues.receive;
    }

    Pty m_pty[2];
    // No system listing at all: only the explicit ports may show up.
    TtyAdapterDriver m_driver{[] { return std::vector<TtyAdapterEntry>{{"ttyUSB0", "/dev/null", "Stray"}}; }};
};

TEST_F(TtyAdapterDriverTest, ExplicitPortsAreTheAdaptersInTheirOrderDescribedByPath)
{
    Pty third;
    ASSERT_TRUE(third.ok());
    m_driver.setExplicitPorts({m_pty[1].path(), third.path(), m_pty[0].path()});

    std::uint32_t count = 0;
    ASSERT_EQ(m_driver.countAdapters(count), adapter_status::kOk);
    ASSERT_EQ(count, 3u);
    const std::vector<std::string> expected{m_pty[1].path(), third.path(), m_pty[0].path()};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string description;
        ASSERT_EQ(m_driver.describe(i, description), adapter_status::kOk);
        EXPECT_EQ(description, expected[i]) << "adapter " << i;
    }
    std::string description = "unchanged";
    EXPECT_EQ(m_driver.describe(3, description), adapter_status::kDeviceNotFound);
    EXPECT_EQ(description, "unchanged");
}

TEST_F(TtyAdapterDriverTest, ClearingExplicitPortsReturnsToTheSystemList)
{
    m_driver.setExplicitPorts({});
    std::uint32_t count = 0;
    ASSERT_EQ(m_driver.countAdapters(count), adapter_status::kOk);
    ASSERT_EQ(count, 1u);
    std::string description;
    ASSERT_EQ(m_driver.describe(0, description), adapter_status::kOk);
    EXPECT_EQ(description, "Stray");
}

TEST_F(TtyAdapterDriverTest, OpenByDescriptionOpensThatDeviceRaw)
{
    const AdapterHandle handle = open(m_pty[1]);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(m_driver.devicePath(handle), m_pty[1].path());

    // Bytes the canonical line discipline would eat or rewrite: CR, ^C, ^D, DEL, 0xFF.
    const std::vector<std::uint8_t> sent{0x91, '\r', '\n', 0x03, 0x04, 0x7F, 0xFF, 0x00};
    m_pty[1].send(sent);
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(eventually([&] {
        std::uint8_t buffer[64];
        std::uint32_t n = 0;
        EXPECT_EQ(m_driver.read(handle, buffer, sizeof buffer, n), adapter_status::kOk);
        got.insert(got.end(), buffer, buffer + n);
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    // The line discipline echoes while it takes the input in, so an echo would be waiting by now.
    EXPECT_EQ(m_pty[1].takePending(), 0u);
    EXPECT_EQ(m_pty[0].takePending(), 0u);

    termios line{};
    ASSERT_EQ(::tcgetattr(m_pty[1].slave(), &line), 0);
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
}

TEST_F(TtyAdapterDriverTest, OpenFailuresGiveTheirStatus)
{
    m_driver.setExplicitPorts({"/dev/null", "/nonexistent/ttyUSB9"});
    struct Case {
        std::string description;
        AdapterStatus status;
    };
    for (const Case& c : {Case{"/dev/null", adapter_status::kDeviceNotOpened},
                          Case{"/nonexistent/ttyUSB9", adapter_status::kDeviceNotFound},
                          Case{"not listed", adapter_status::kDeviceNotFound}}) {
        AdapterHandle handle = 0;
        EXPECT_EQ(m_driver.openByDescription(c.description, handle), c.status) << c.description;
        EXPECT_EQ(handle, 0u) << c.description;
    }
}

// Runs `attempt` while the station's user may not open `path`: as root (who may open
// anything) with the effective user "nobody", otherwise with the device's mode cleared.
void withoutPermission(const std::string& path, const std::function<void()>& attempt)
{
    const bool root = ::geteuid() == 0;
    struct stat before{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    if (root)
        ASSERT_EQ(::seteuid(65534), 0);
    else
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    attempt();
    if (root)
        ASSERT_EQ(::seteuid(0), 0);
    else
        ASSERT_EQ(::chmod(path.c_str(), before.st_mode & 07777), 0);
}

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(TtyAdapterDriverTest, ADeviceThatRefusesTheUserIsNamedOnceOnStandardErrorWithTheRemedy)
{
    const std::string path = m_pty[0].path();
    const std::string named = "no permission to open " + path + ":";
    AdapterHandle handle = 0;

    // The manager retries an adapter that would not open: the desk reads the remedy once.
    ::testing::internal::CaptureStderr();
    withoutPermission(path, [&] {
        EXPECT_EQ(m_driver.openByDescription(path, handle), adapter_status::kDeviceNotOpened);
        EXPECT_EQ(m_driver.openByDescription(path, handle), adapter_status::kDeviceNotOpened);
    });
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(occurrences(told, named), 1) << told;
    EXPECT_NE(told.find("dialout group"), std::string::npos) << told;
    EXPECT_NE(told.find("60-darvent-station-serial.rules"), std::string::npos) << told;

    // Once it has opened, a later refusal is news again; other failures never say so.
    handle = open(m_pty[0]);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(m_driver.close(handle), adapter_status::kOk);
    std::vector<std::string> warnings;
    m_driver.setWarningSink([&](const std::string& text) { warnings.push_back(text); });
    withoutPermission(path, [&] { EXPECT_EQ(m_driver.openByDescription(path, handle), adapter_status::kDeviceNotOpened); });
    m_driver.setExplicitPorts({"/dev/null", "/nonexistent/ttyUSB9"});
    m_driver.openByDescription("/dev/null", handle);
    m_driver.openByDescription("/nonexistent/ttyUSB9", handle);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(occurrences(warnings[0], named), 1) << warnings[0];
}

TEST_F(TtyAdapterDriverTest, HandlesAreSmallNonZeroAndFreedByClose)
{
    const AdapterHandle first = open(m_pty[0]);
    const AdapterHandle second = open(m_pty[1]);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);

    EXPECT_EQ(m_driver.close(first), adapter_status::kOk);
    EXPECT_EQ(m_driver.close(first), adapter_status::kInvalidHandle);
    EXPECT_FALSE(m_driver.currentRate(first).has_value());
    // A closed adapter can be opened again and takes the freed number.
    EXPECT_EQ(open(m_pty[0]), 1u);
}

TEST_F(TtyAdapterDriverTest, DivisorSetsTheClockRateRoundedToWholeBaud)
{
    const AdapterHandle handle = open(m_pty[0]);
    ASSERT_NE(handle, 0u);
    struct Case {
        std::uint16_t divisor;
        std::uint32_t rate;
    };
    const Case cases[] = {{624, 4808}, {312, 9615}, {208, 14423}, {156, 19231},
                          {78, 38462}, {54, 55556}, {53, 56604},  {26, 115385}};
    for (const Case& c : cases) {
        const std::optional<std::uint32_t> before = m_driver.currentRate(handle);
        ASSERT_TRUE(before.has_value());
        const AdapterStatus status = m_driver.setDivisor(handle, c.divisor);
        if (status == adapter_status::kOk) {
            EXPECT_EQ(m_driver.currentRate(handle), c.rate) << "divisor " << c.divisor;
            std::uint32_t lineRate = 0;
            ASSERT_EQ(tty_line::readRate(m_pty[0].slave(), lineRate), 0);
            EXPECT_EQ(lineRate, c.rate) << "divisor " << c.divisor;
        } else {
            // A terminal that keeps no rate refuses cleanly and the old rate stands.
            EXPECT_EQ(status, adapter_status::kInvalidBaudRate) << "divisor " << c.divisor;
            EXPECT_EQ(m_driver.currentRate(handle), before) << "divisor " << c.divisor;
        }
    }
}

TEST_F(TtyAdapterDriverTest, DivisorZeroIsAnInvalidBaudRate)
{
    const AdapterHandle handle = open(m_pty[0]);
    ASSERT_EQ(m_driver.setDivisor(handle, 312), adapter_status::kOk);
    EXPECT_EQ(m_driver.setDivisor(handle, 0), adapter_status::kInvalidBaudRate);
    EXPECT_EQ(m_driver.currentRate(handle), 9615u);
}

TEST_F(TtyAdapterDriverTest, FlowControlModes)
{
    const AdapterHandle handle = open(m_pty[0]);
    struct Case {
        std::uint16_t mode;
        AdapterStatus status;
        tcflag_t ixon;
        tcflag_t crtscts;
    };
    for (const Case& c :
         {Case{kFlowXonXoff, adapter_status::kOk, IXON, 0}, Case{kFlowRtsCts, adapter_status::kOk, 0, CRTSCTS},
          Case{kFlowNone, adapter_status::kOk, 0, 0}}) {
        ASSERT_EQ(m_driver.setFlowControl(handle, c.mode, 0x10, 0x13), c.status) << c.mode;
        termios line{};
        ASSERT_EQ(::tcgetattr(m_pty[0].slave(), &line), 0);
        EXPECT_EQ(line.c_iflag & IXON, c.ixon) << c.mode;
        EXPECT_EQ(line.c_cflag & CRTSCTS, c.crtscts) << c.mode;
        EXPECT_EQ(line.c_cc[VSTART], 0x10) << c.mode;
        EXPECT_EQ(line.c_cc[VSTOP], 0x13) << c.mode;
    }
    EXPECT_EQ(m_driver.setFlowControl(handle, kFlowDtrDsr, 0x11, 0x13), adapter_status::kInvalidParameter);
    EXPECT_EQ(m_driver.setFlowControl(handle, 0x0800, 0x11, 0x13), adapter_status::kInvalidParameter);
    EXPECT_EQ(m_driver.setUsbParameters(handle, 1024, 1024), adapter_status::kOk);
}

TEST_F(TtyAdapterDriverTest, ReceiveQueueCountsWhatArrivedAndReadsTakeAtMostN)
{
    const AdapterHandle handle = open(m_pty[0]);
    for (const std::size_t n : {std::size_t{1}, std::size_t{337}, std::size_t{3000}}) {
        const std::vector<std::uint8_t> sent = pattern(n, static_cast<std::uint8_t>(n));
        m_pty[0].send(sent);
        ASSERT_TRUE(eventually([&] { return receiveQueue(handle) >= n; })) << n;
        EXPECT_EQ(receiveQueue(handle), n);

        // A read of fewer bytes than are queued takes exactly that many, the rest stays.
        std::vector<std::uint8_t> got(n + 10);
        const std::uint32_t firstPart = static_cast<std::uint32_t>(n / 2);
        std::uint32_t count = 99;
        ASSERT_EQ(m_driver.read(handle, got.data(), firstPart, count), adapter_status::kOk);
        EXPECT_EQ(count, firstPart);
        EXPECT_EQ(receiveQueue(handle), n - firstPart);
        std::uint32_t rest = 0;
        ASSERT_EQ(m_driver.read(handle, got.data() + count, static_cast<std::uint32_t>(got.size() - count), rest),
                  adapter_status::kOk);
        EXPECT_EQ(count + rest, n);
        got.resize(count + rest);
        EXPECT_EQ(got, sent);
        EXPECT_EQ(receiveQueue(handle), 0u);
    }
}

TEST_F(TtyAdapterDriverTest, WrittenBytesLeaveTheTransmitQueueAndReachThePeer)
{
    const AdapterHandle handle = open(m_pty[0]);
    const std::vector<std::uint8_t> frame = pattern(337, 0x91);
    std::uint32_t written = 0;
    ASSERT_EQ(m_driver.write(handle, frame.data(), static_cast<std::uint32_t>(frame.size()), written),
              adapter_status::kOk);
    EXPECT_EQ(written, frame.size());
    AdapterQueues queues;
    ASSERT_EQ(m_driver.getStatus(handle, queues), adapter_status::kOk);
    EXPECT_LE(queues.transmit, frame.size());

    EXPECT_EQ(m_pty[0].receive(frame.size()), frame);
    ASSERT_TRUE(eventually([&] {
        AdapterQueues now;
        return m_driver.getStatus(handle, now) == adapter_status::kOk && now.transmit == 0;
    }));
}

TEST_F(TtyAdapterDriverTest, ReadOfAnEmptyLineReturnsAtOnce)
{
    const AdapterHandle handle = open(m_pty[0]);
    std::uint8_t buffer[65536];
    for (const bool waiting : {false, true}) {
        const auto start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            std::uint32_t got = 99;
            ASSERT_EQ(waiting ? m_driver.readWaiting(handle, buffer, sizeof buffer, got)
                              : m_driver.read(handle, buffer, sizeof buffer, got),
                      adapter_status::kOk);
            ASSERT_EQ(got, 0u);
        }
        // A hundred reads in well under one 10 ms poll period each: none of them waited.
        EXPECT_LT(Clock::now() - start, 100ms) << waiting;
    }
}

TEST_F(TtyAdapterDriverTest, ReadWaitingTakesWhatArrivedUpToN)
{
    const AdapterHandle handle = open(m_pty[0]);
    const std::vector<std::uint8_t> sent = pattern(700, 0x91);
    m_pty[0].send(sent);
    ASSERT_TRUE(eventually([&] { return receiveQueue(handle) >= sent.size(); }));

    std::vector<std::uint8_t> got(sent.size() + 100, 0);
    std::uint32_t first = 0;
    ASSERT_EQ(m_driver.readWaiting(handle, got.data(), 337, first), adapter_status::kOk);
    EXPECT_EQ(first, 337u);
    std::uint32_t rest = 0;
    ASSERT_EQ(m_driver.readWaiting(handle, got.data() + first, static_cast<std::uint32_t>(got.size() - first), rest),
              adapter_status::kOk);
    EXPECT_EQ(rest, sent.size() - first) << "the rest, and nothing past it";
    got.resize(first + rest);
    EXPECT_EQ(got, sent);
}

TEST_F(TtyAdapterDriverTest, WriteToAStalledPeerTakesWhatFitsWithoutWaiting)
{
    const AdapterHandle handle = open(m_pty[0]);
    const std::vector<std::uint8_t> flood(1 << 20, 0x55);
    const auto start = Clock::now();
    std::uint32_t total = 0;
    std::uint32_t written = 1;
    for (int i = 0; i < 10 && written != 0; ++i) {
        ASSERT_EQ(m_driver.write(handle, flood.data(), static_cast<std::uint32_t>(flood.size()), written),
                  adapter_status::kOk);
        total += written;
    }
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, flood.size());
    EXPECT_EQ(written, 0u) << "the peer never reads, so the line must fill up";
}

TEST_F(TtyAdapterDriverTest, EveryCallOnAHandleThatIsNotOpenSaysInvalidHandle)
{
    const AdapterHandle closed = open(m_pty[0]);
    ASSERT_EQ(m_driver.close(closed), adapter_status::kOk);
    for (const AdapterHandle handle : {AdapterHandle{0}, closed, AdapterHandle{77}}) {
        std::uint8_t buffer[8] = {1, 2, 3};
        std::uint32_t n = 5;
        AdapterQueues queues;
        EXPECT_EQ(m_driver.read(handle, buffer, sizeof buffer, n), adapter_status::kInvalidHandle);
        EXPECT_EQ(n, 0u);
        n = 5;
        EXPECT_EQ(m_driver.readWaiting(handle, buffer, sizeof buffer, n), adapter_status::kInvalidHandle);
        EXPECT_EQ(n, 0u);
        n = 5;
        EXPECT_EQ(m_driver.write(handle, buffer, 3, n), adapter_status::kInvalidHandle);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(m_driver.getStatus(handle, queues), adapter_status::kInvalidHandle);
        EXPECT_EQ(m_driver.setDivisor(handle, 53), adapter_status::kInvalidHandle);
        EXPECT_EQ(m_driver.setUsbParameters(handle, 1024, 1024), adapter_status::kInvalidHandle);
        EXPECT_EQ(m_driver.setFlowControl(handle, kFlowNone, 0x10, 0x13), adapter_status::kInvalidHandle);
        EXPECT_EQ(m_driver.close(handle), adapter_status::kInvalidHandle);
    }
}

TEST_F(TtyAdapterDriverTest, APeerThatHungUpGivesIoErrors)
{
    const AdapterHandle handle = open(m_pty[0]);
    m_pty[0].closeMaster();
    AdapterQueues queues;
    EXPECT_EQ(m_driver.getStatus(handle, queues), adapter_status::kIoError);
    // A hung-up line reads as end of file, which an empty line never does.
    std::uint8_t buffer[16];
    std::uint32_t got = 5;
    EXPECT_EQ(m_driver.read(handle, buffer, sizeof buffer, got), adapter_status::kIoError);
    EXPECT_EQ(got, 0u);
    got = 5;
    EXPECT_EQ(m_driver.readWaiting(handle, buffer, sizeof buffer, got), adapter_status::kIoError);
    EXPECT_EQ(got, 0u);
    const std::uint8_t byte = 0x42;
    std::uint32_t written = 0;
    EXPECT_EQ(m_driver.write(handle, &byte, 1, written), adapter_status::kIoError);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(m_driver.close(handle), adapter_status::kOk);
}

// --- the system's USB list: order and descriptions -------------------------------------

TEST(KernelNameOrder, DigitRunsCompareByValue)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"ttyUSB0", "ttyUSB1", true},   {"ttyUSB1", "ttyUSB0", false},  {"ttyUSB2", "ttyUSB10", true},
        {"ttyUSB10", "ttyUSB2", false}, {"ttyUSB9", "ttyUSB10", true},  {"ttyUSB1", "ttyUSB1", false},
        {"ttyACM0", "ttyUSB0", true},   {"ttyUSB", "ttyUSB0", true},    {"ttyUSB0", "ttyUSB", false},
        {"ttyUSB01", "ttyUSB1", true},  {"ttyUSB1", "ttyUSB01", false}, {"ttyUSB007", "ttyUSB8", true},
        {"ttyUSB1a", "ttyUSB1b", true}, {"ttyUSB2a", "ttyUSB10", true}, {"", "ttyUSB0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kernelNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(AdapterOrder, UsbSerialConvertersFirstThenAcmDevicesThenOthers)
{
    std::vector<std::string> names{"ttyACM1", "ttyUSB10", "ttyGS0",  "ttyUSB1",
                                   "ttyACM0", "ttyUSB2",  "ttyUSB0", "ttyUSB11"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return adapterOrderLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB10", "ttyUSB11", "ttyACM0",
                                               "ttyACM1", "ttyGS0"}));
}

class ListedAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Pty& pty : m_pty)
            ASSERT_TRUE(pty.ok());
    }

    std::vector<std::string> descriptions(TtyAdapterDriver& driver)
    {
        std::uint32_t count = 0;
        EXPECT_EQ(driver.countAdapters(count), adapter_status::kOk);
        std::vector<std::string> result(count);
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(driver.describe(i, result[i]), adapter_status::kOk);
        return result;
    }

    Pty m_pty[3];
};

TEST_F(ListedAdaptersTest, ListedByKernelNameDescribedByProductOrKernelName)
{
    const std::string longProduct(70, 'P');
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB10", m_pty[2].path(), "Ten"},
            {"ttyUSB2", m_pty[1].path(), ""},
            {"ttyUSB1", m_pty[0].path(), longProduct},
        };
    });
    const std::string clipped = longProduct.substr(0, kMaxDescriptionLength);
    EXPECT_EQ(descriptions(driver), (std::vector<std::string>{clipped, "ttyUSB2", "Ten"}));

    // The product string is held whole up to 63 characters and opens its own device, whether
    // asked for by the clipped or the full text.
    for (const std::string& asked : {clipped, longProduct}) {
        AdapterHandle handle = 0;
        ASSERT_EQ(driver.openByDescription(asked, handle), adapter_status::kOk);
        EXPECT_EQ(driver.devicePath(handle), m_pty[0].path());
        ASSERT_EQ(driver.close(handle), adapter_status::kOk);
    }
}

// A CDC board or modem whose kernel name sorts first must not take the controller line.
TEST_F(ListedAdaptersTest, AcmDeviceComesAfterTheUsbSerialConverters)
{
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB1", m_pty[2].path(), "ModBus cable"},
            {"ttyACM0", m_pty[0].path(), "CDC board"},
            {"ttyUSB0", m_pty[1].path(), "KC cable"},
        };
    });
    EXPECT_EQ(descriptions(driver), (std::vector<std::string>{"KC cable", "ModBus cable", "CDC board"}));
    AdapterHandle first = 0;
    ASSERT_EQ(driver.openByDescription("KC cable", first), adapter_status::kOk);
    EXPECT_EQ(driver.devicePath(first), m_pty[1].path());
}

TEST_F(ListedAdaptersTest, TwoCablesOfOneMakeOpenAsTwoAdapters)
{
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB1", m_pty[1].path(), "USB-RS485 Cable"},
            {"ttyUSB0", m_pty[0].path(), "USB-RS485 Cable"},
        };
    });
    AdapterHandle first = 0;
    AdapterHandle second = 0;
    ASSERT_EQ(driver.openByDescription("USB-RS485 Cable", first), adapter_status::kOk);
    ASSERT_EQ(driver.openByDescription("USB-RS485 Cable", second), adapter_status::kOk);
    EXPECT_EQ(driver.devicePath(first), m_pty[0].path());
    EXPECT_EQ(driver.devicePath(second), m_pty[1].path());

    AdapterHandle third = 0;
    EXPECT_EQ(driver.openByDescription("USB-RS485 Cable", third), adapter_status::kDeviceNotOpened);
    EXPECT_EQ(third, 0u);
}

} // namespace
} // namespace darvent
