// The tty adapters against pseudo-terminal pairs: the test holds the master side and plays
// the installation; the driver opens the slave side as an adapter's line.
#include "platform/serial/tty_adapter_driver.h"
#include "platform/serial/tty_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace darvent {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Owns both ends of one pseudo-terminal pair. The slave descriptor stays open beside the one the
// driver opens, so a test can look at the settings, rate and input queue of the same terminal from
// outside the line under test. Copying is deleted because the destructor closes both descriptors.
class Pty {
public:
    Pty()
    {
        // The terminal starts with the system's cooked defaults (echo, line editing); making
        // it raw is the driver's job.
        char name[128] = {};
        // The path is filled only on success, and ok() tests nothing else. The master is made
        // non-blocking because takePending() and receive() rely on an empty read returning at
        // once.
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_path = name;
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty()
    {
        // Does nothing if a test has hung up already, since closeMaster() leaves -1 behind.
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
    // Doubles as the hang-up: with the master gone the slave side has no peer. The reset to -1
    // keeps a second call from closing a descriptor number that may have been reused.
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // A short write counts as a failure too. The fatal assertion ends this helper alone; the
    // calling test goes on with the failure recorded.
    void send(const std::vector<std::uint8_t>& bytes) const
    {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Bytes already waiting at the master side, taken without waiting.
    std::size_t takePending() const
    {
        std::uint8_t chunk[4096];
        // An empty non-blocking read returns -1, which is counted as no bytes.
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
        // Each read may bring up to 4096 bytes, so the result can be longer than expected. Nothing
        // is trimmed: surplus bytes then fail the caller's comparison, just as a short result does
        // after the deadline.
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

// Bytes in steps of 7, wrapping at 256: seed 0x91 gives 0x91, 0x98, 0x9F and so on. As 7 is odd,
// all 256 values come up before the pattern repeats, so a lost, doubled or altered byte shows in a
// comparison.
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
    // The condition runs before the clock is checked, so it is tried at least once. It may run
    // many times, so one with side effects has to accumulate its results.
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        ::usleep(500);
    }
    return true;
}

// Gives each test two fresh terminals that are the driver's explicit ports. Tests open them by
// path and play the far end through the matching Pty.
class TtyAdapterDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so tests need not check these
        // pairs again.
        for (const Pty& pty : m_pty)
            ASSERT_TRUE(pty.ok());
        // Explicit ports take the place of the listing function handed to the driver, and each is
        // described by its path. That is why open() can ask for a terminal by path.
        m_driver.setExplicitPorts({m_pty[0].path(), m_pty[1].path()});
    }

    // A function that returns a value cannot use the ASSERT macros, so a failed opening is
    // recorded here and null is returned. Callers assert on the pointer before using it.
    std::unique_ptr<TtySerialLine> open(const Pty& pty)
    {
        LineResult<std::unique_ptr<TtySerialLine>> opened = m_driver.openTty(pty.path());
        EXPECT_TRUE(opened.ok());
        return opened ? std::move(*opened) : nullptr;
    }

    // Bytes the slave side holds for reading; the test looks without taking them.
    static std::size_t receiveQueue(const Pty& pty)
    {
        int waiting = 0;
        // Asked through the test's own slave descriptor. The input queue belongs to the terminal,
        // so this counts the bytes the driver's line would read.
        EXPECT_EQ(::ioctl(pty.slave(), FIONREAD, &waiting), 0);
        return static_cast<std::size_t>(std::max(waiting, 0));
    }

    Pty m_pty[2];
    // No system listing at all: only the explicit ports may show up.
    TtyAdapterDriver m_driver{[] { return std::vector<TtyAdapterEntry>{{"ttyUSB0", "/dev/null", "Stray"}}; }};
};

TEST_F(TtyAdapterDriverTest, ExplicitPortsAreTheAdaptersInTheirOrderDescribedByPath)
{
    Pty third;
    ASSERT_TRUE(third.ok());
    // Neither the order of creation nor the order set in SetUp, so the listing has to follow this
    // very call.
    m_driver.setExplicitPorts({m_pty[1].path(), third.path(), m_pty[0].path()});

    const LineResult<AdapterList> listed = m_driver.listAdapters();
    ASSERT_TRUE(listed.ok());
    // Named devices carry no identity: their roles come from the command line alone.
    EXPECT_EQ(*listed, (AdapterList{{m_pty[1].path(), ""}, {third.path(), ""}, {m_pty[0].path(), ""}}));
}

TEST_F(TtyAdapterDriverTest, ClearingExplicitPortsReturnsToTheSystemList)
{
    // An empty list drops the two ports from SetUp, and the listing function decides again. Its
    // one entry is described by its product text, and having neither serial number nor USB path it
    // gets an empty identity.
    m_driver.setExplicitPorts({});
    const LineResult<AdapterList> listed = m_driver.listAdapters();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(*listed, (AdapterList{{"Stray", ""}}));
}

TEST_F(TtyAdapterDriverTest, OpenByDescriptionOpensThatDeviceRaw)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[1]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->devicePath(), m_pty[1].path());

    // Bytes the canonical line discipline would eat or rewrite: CR, ^C, ^D, DEL, 0xFF.
    const std::vector<std::uint8_t> sent{0x91, '\r', '\n', 0x03, 0x04, 0x7F, 0xFF, 0x00};
    m_pty[1].send(sent);
    // Collected over several rounds, because the bytes may arrive in pieces.
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(eventually([&] {
        std::uint8_t buffer[64];
        const LineResult<std::size_t> n = line->readWaiting(buffer);
        EXPECT_TRUE(n.ok());
        got.insert(got.end(), buffer, buffer + (n ? *n : 0));
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    // The line discipline echoes while it takes the input in, so an echo would be waiting by now.
    EXPECT_EQ(m_pty[1].takePending(), 0u);
    // The other listed terminal stays silent, so nothing went to the wrong device.
    EXPECT_EQ(m_pty[0].takePending(), 0u);

    // Settings belong to the terminal rather than to a descriptor, so the test's own slave end
    // shows what the driver set.
    termios settings{};
    ASSERT_EQ(::tcgetattr(m_pty[1].slave(), &settings), 0);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // No parity, a single stop bit and no hardware flow control.
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // With ICRNL a received CR would turn into LF; with IXON the bytes 0x11 and 0x13 would be
    // taken as stop and start signals instead of data.
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    // Output processing could turn a written LF into CR LF and so lengthen a binary frame.
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

// Tells three failures apart: a listed path that exists but is no terminal is not opened, while a
// listed path without a device and a description nobody listed are both not found.
TEST_F(TtyAdapterDriverTest, OpenFailuresGiveTheirStatus)
{
    m_driver.setExplicitPorts({"/dev/null", "/nonexistent/ttyUSB9"});
    struct Case {
        std::string description;
        LineError error;
    };
    for (const Case& c :
         {Case{"/dev/null", LineError::DeviceNotOpened}, Case{"/nonexistent/ttyUSB9", LineError::DeviceNotFound},
          Case{"not listed", LineError::DeviceNotFound}}) {
        // Goes through the general interface with an empty identity, so the description alone
        // selects the adapter.
        const LineResult<std::unique_ptr<SerialLine>> opened = m_driver.open(AdapterEntry{c.description, {}});
        ASSERT_FALSE(opened.ok()) << c.description;
        EXPECT_EQ(opened.error(), c.error) << c.description;
    }
}

// Runs `attempt` while the station's user may not open `path`: as root (who may open
// anything) with the effective user "nobody", otherwise with the device's mode cleared.
void withoutPermission(const std::string& path, const std::function<void()>& attempt)
{
    // Clearing the mode would not stop root, hence the two ways. Only the effective user is
    // switched; the real user stays root, which is what allows switching back afterwards.
    const bool root = ::geteuid() == 0;
    // Taken before the mode is changed, to put it back later. Masking with 07777 drops the file
    // type bits: a character device with st_mode 020620 gets 0620 again.
    struct stat before {};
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

// The search resumes one character after each match, so overlapping matches count as well: "aa" is
// found twice in "aaa".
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
    // The colon ends the path, so a message about /dev/pts/12 is not counted as one about
    // /dev/pts/1.
    const std::string named = "no permission to open " + path + ":";
    // Gives no value when the opening succeeds, so a comparison with an expected error fails then.
    // A line opened by mistake closes again as the lambda returns.
    const auto refused = [&](const std::string& description) {
        const LineResult<std::unique_ptr<SerialLine>> opened = m_driver.open(AdapterEntry{description, {}});
        return opened.ok() ? std::optional<LineError>{} : std::optional<LineError>{opened.error()};
    };

    // The manager retries an adapter that would not open: the desk reads the remedy once.
    ::testing::internal::CaptureStderr();
    // Two refusals in a row must leave a single message in the captured text.
    withoutPermission(path, [&] {
        EXPECT_EQ(refused(path), LineError::DeviceNotOpened);
        EXPECT_EQ(refused(path), LineError::DeviceNotOpened);
    });
    std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(told, named), 1) << told;
    EXPECT_NE(told.find("dialout group"), std::string::npos) << told;
    EXPECT_NE(told.find("60-darvent-station-serial.rules"), std::string::npos) << told;

    // Once it has opened, a later refusal is news again; other failures never say so.
    ASSERT_TRUE(open(m_pty[0]));
    std::vector<std::string> warnings;
    // From here on the warnings go to this sink instead of standard error, and each can be
    // counted.
    m_driver.setWarningSink([&](const std::string& text) { warnings.push_back(text); });
    withoutPermission(path, [&] { EXPECT_EQ(refused(path), LineError::DeviceNotOpened); });
    m_driver.setExplicitPorts({"/dev/null", "/nonexistent/ttyUSB9"});
    EXPECT_TRUE(refused("/dev/null").has_value());
    EXPECT_TRUE(refused("/nonexistent/ttyUSB9").has_value());
    // Just the refusal above counts. Opening /dev/null, which is no terminal, and a missing path
    // both fail without a permission warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(occurrences(warnings[0], named), 1) << warnings[0];
}

TEST_F(TtyAdapterDriverTest, AnOpenLineHoldsItsDeviceUntilItCloses)
{
    std::unique_ptr<TtySerialLine> first = open(m_pty[0]);
    ASSERT_TRUE(first);
    // The adapter is still listed, so a second opening reports that it could not be opened, not
    // that it was not found.
    const LineResult<std::unique_ptr<SerialLine>> again = m_driver.open(AdapterEntry{m_pty[0].path(), {}});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), LineError::DeviceNotOpened);
    // Destroying the line is what releases the device. The line opened in the next check is a
    // temporary and closes at the end of that statement.
    first.reset();
    EXPECT_TRUE(open(m_pty[0])) << "free again once closed";

    // A line may outlive the driver that opened it.
    std::unique_ptr<TtySerialLine> outliving;
    {
        // This driver is destroyed at the end of the block while its line lives on, so the write
        // below must work without it.
        TtyAdapterDriver driver([] { return std::vector<TtyAdapterEntry>{}; });
        driver.setExplicitPorts({m_pty[1].path()});
        LineResult<std::unique_ptr<TtySerialLine>> opened = driver.openTty(m_pty[1].path());
        ASSERT_TRUE(opened.ok());
        outliving = std::move(*opened);
    }
    const std::uint8_t byte = 0x5A;
    const LineResult<std::size_t> written = outliving->write(std::span(&byte, 1));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, 1u);
    EXPECT_EQ(m_pty[1].receive(1), std::vector<std::uint8_t>{0x5A});
    outliving.reset();
}

TEST_F(TtyAdapterDriverTest, DivisorSetsTheClockRateRoundedToWholeBaud)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    struct Case {
        std::uint16_t divisor;
        std::uint32_t rate;
    };
    // The rates fit 3,000,000 divided by the divisor, rounded to the nearest whole number: 624
    // gives 4807.69, so 4808, and 312 gives 9615.38, so 9615. The table has cases that round up
    // and cases that round down.
    const Case cases[] = {{624, 4808}, {312, 9615}, {208, 14423}, {156, 19231},
                          {78, 38462}, {54, 55556}, {53, 56604},  {26, 115385}};
    for (const Case& c : cases) {
        EXPECT_EQ(LineRate{c.divisor}.baud(), c.rate) << "divisor " << c.divisor;
        // Kept because a refused change must leave the reported rate as it was.
        const std::uint32_t before = line->currentRate();
        const LineResult<void> set = line->setRate(LineRate{c.divisor});
        if (set.ok()) {
            EXPECT_EQ(line->currentRate(), c.rate) << "divisor " << c.divisor;
            std::uint32_t lineRate = 0;
            // Reads the rate back from the terminal itself, so the line's own record is not the
            // sole evidence. A return of 0 means success.
            ASSERT_EQ(tty_line::readRate(m_pty[0].slave(), lineRate), 0);
            EXPECT_EQ(lineRate, c.rate) << "divisor " << c.divisor;
        } else {
            // A terminal that keeps no rate refuses cleanly and the old rate stands.
            EXPECT_EQ(set.error(), LineError::InvalidBaudRate) << "divisor " << c.divisor;
            EXPECT_EQ(line->currentRate(), before) << "divisor " << c.divisor;
        }
    }
}

TEST_F(TtyAdapterDriverTest, DivisorZeroIsAnInvalidBaudRate)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    // Sets a known rate first: 9615 must still stand after the refusal, which shows that divisor 0
    // is turned down before anything changes.
    ASSERT_TRUE(line->setRate(LineRate{312}).ok());
    const LineResult<void> zero = line->setRate(LineRate{0});
    ASSERT_FALSE(zero.ok());
    EXPECT_EQ(zero.error(), LineError::InvalidBaudRate);
    EXPECT_EQ(line->currentRate(), 9615u);
}

TEST_F(TtyAdapterDriverTest, ReadsTakeWhatArrivedUpToTheirSize)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    // With one byte the first half is empty (1 / 2 = 0), so a read into an empty span has to
    // succeed, return 0 and leave the byte waiting. With 337 the parts are 168 and 169.
    for (const std::size_t n : {std::size_t{1}, std::size_t{337}, std::size_t{700}, std::size_t{3000}}) {
        const std::vector<std::uint8_t> sent = pattern(n, static_cast<std::uint8_t>(n));
        m_pty[0].send(sent);
        // Waits for the whole block, because a read returns only what has arrived; reading earlier
        // would make the counts below depend on timing.
        ASSERT_TRUE(eventually([&] { return receiveQueue(m_pty[0]) >= n; })) << n;
        EXPECT_EQ(receiveQueue(m_pty[0]), n);

        // A read of fewer bytes than have arrived takes exactly that many, the rest stays.
        std::vector<std::uint8_t> got(n + 10);
        // The buffer has ten bytes to spare beyond the block, so a second read that returned too
        // much would show in the sum.
        const std::size_t firstPart = n / 2;
        const LineResult<std::size_t> first = line->readWaiting(std::span(got).first(firstPart));
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(*first, firstPart);
        EXPECT_EQ(receiveQueue(m_pty[0]), n - firstPart);
        const LineResult<std::size_t> rest = line->readWaiting(std::span(got).subspan(*first));
        ASSERT_TRUE(rest.ok());
        EXPECT_EQ(*first + *rest, n) << "the rest, and nothing past it";
        got.resize(*first + *rest);
        EXPECT_EQ(got, sent);
        EXPECT_EQ(receiveQueue(m_pty[0]), 0u);
    }
}

TEST_F(TtyAdapterDriverTest, WrittenBytesLeaveTheTransmitQueueAndReachThePeer)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    const std::vector<std::uint8_t> frame = pattern(337, 0x91);
    const LineResult<std::size_t> written = line->write(frame);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, frame.size());
    const LineResult<std::size_t> unsent = line->unsentBytes();
    ASSERT_TRUE(unsent.ok());
    // Only an upper bound can be checked here: the kernel may have passed on none, some or all of
    // the frame by now.
    EXPECT_LE(*unsent, frame.size());

    EXPECT_EQ(m_pty[0].receive(frame.size()), frame);
    // The count may fall to zero slightly after the master has read the bytes, so it is polled.
    ASSERT_TRUE(eventually([&] {
        const LineResult<std::size_t> now = line->unsentBytes();
        return now.ok() && *now == 0;
    }));
}

TEST_F(TtyAdapterDriverTest, ReadOfAnEmptyLineReturnsAtOnce)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    // A large buffer makes sure that a read does not wait for more bytes to fill it.
    std::vector<std::uint8_t> buffer(65536);
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        const LineResult<std::size_t> got = line->readWaiting(buffer);
        ASSERT_TRUE(got.ok());
        ASSERT_EQ(*got, 0u);
    }
    // A hundred reads in well under one 10 ms poll period each: none of them waited.
    EXPECT_LT(Clock::now() - start, 100ms);
}

TEST_F(TtyAdapterDriverTest, WriteToAStalledPeerTakesWhatFitsWithoutWaiting)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    // One MiB, far more than a terminal buffers, so a single write can take only part of it.
    const std::vector<std::uint8_t> flood(1 << 20, 0x55);
    const auto start = Clock::now();
    std::size_t total = 0;
    // Starts at a non-zero value so that the loop is entered; afterwards it holds what the last
    // write took.
    std::size_t written = 1;
    // A write may take a part and the next one a little more, so it is repeated until one takes
    // nothing. A full line is reported as a success with 0 bytes, not as an error.
    for (int i = 0; i < 10 && written != 0; ++i) {
        const LineResult<std::size_t> took = line->write(flood);
        ASSERT_TRUE(took.ok());
        written = *took;
        total += written;
    }
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, flood.size());
    EXPECT_EQ(written, 0u) << "the peer never reads, so the line must fill up";
}

TEST_F(TtyAdapterDriverTest, APeerThatHungUpGivesIoErrors)
{
    const std::unique_ptr<TtySerialLine> line = open(m_pty[0]);
    ASSERT_TRUE(line);
    // The slave descriptor stays open on both sides, but the peer is gone. Counting, reading and
    // writing must each report this by themselves.
    m_pty[0].closeMaster();
    const LineResult<std::size_t> unsent = line->unsentBytes();
    ASSERT_FALSE(unsent.ok());
    EXPECT_EQ(unsent.error(), LineError::IoError);
    // A hung-up line reads as end of file, which an empty line never does.
    std::uint8_t buffer[16];
    const LineResult<std::size_t> read = line->readWaiting(buffer);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), LineError::IoError);
    const std::uint8_t byte = 0x42;
    const LineResult<std::size_t> written = line->write(std::span(&byte, 1));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), LineError::IoError);
}

// --- the system's USB list: order and descriptions -------------------------------------

TEST(KernelNameOrder, DigitRunsCompareByValue)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digits compare as numbers, so 2 comes before 10, and in "ttyUSB2a" against "ttyUSB10" that
    // settles it before the letter matters. At equal value the name with the leading zero goes
    // first, and a name goes before its own extensions. Equal names are not less than each other,
    // as std::sort requires.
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
    // The kind of device decides first and the number within it second: ttyUSB11 precedes ttyACM0,
    // and ttyGS0 comes last although G sorts before U.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return adapterOrderLess(a, b); });
    EXPECT_EQ(names, (std::vector<std::string>{"ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB10", "ttyUSB11", "ttyACM0",
                                               "ttyACM1", "ttyGS0"}));
}

// Here each test hands its driver a listing function of its own instead of explicit ports, so
// order, descriptions and identities come from the entries.
class ListedAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Pty& pty : m_pty)
            ASSERT_TRUE(pty.ok());
    }

    std::vector<std::string> descriptions(TtyAdapterDriver& driver)
    {
        const LineResult<AdapterList> listed = driver.listAdapters();
        EXPECT_TRUE(listed.ok());
        std::vector<std::string> result;
        // A failed listing is recorded above and then treated as empty, so the loop never touches
        // a missing value. An entry without a description is kept as empty text, which leaves the
        // positions intact.
        for (const AdapterEntry& entry : listed ? *listed : AdapterList{}) {
            EXPECT_TRUE(entry.description.has_value());
            result.push_back(entry.description.value_or(""));
        }
        return result;
    }

    std::vector<std::string> identities(TtyAdapterDriver& driver)
    {
        const LineResult<AdapterList> listed = driver.listAdapters();
        EXPECT_TRUE(listed.ok());
        std::vector<std::string> result;
        for (const AdapterEntry& entry : listed ? *listed : AdapterList{})
            result.push_back(entry.identity);
        return result;
    }

    Pty m_pty[3];
};

TEST_F(ListedAdaptersTest, ListedByKernelNameDescribedByProductOrKernelName)
{
    const std::string longProduct(70, 'P');
    // Listed backwards, so the expected order must come from the driver. The entry without a
    // product text is described by its kernel name.
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB10", m_pty[2].path(), "Ten"},
            {"ttyUSB2", m_pty[1].path(), ""},
            {"ttyUSB1", m_pty[0].path(), longProduct},
        };
    });
    // The 70 letters are cut to the length limit, 63.
    const std::string clipped = longProduct.substr(0, kMaxDescriptionLength);
    EXPECT_EQ(descriptions(driver), (std::vector<std::string>{clipped, "ttyUSB2", "Ten"}));

    // The product string is held whole up to 63 characters and opens its own device, whether
    // asked for by the clipped or the full text.
    for (const std::string& asked : {clipped, longProduct}) {
        // The line closes at the end of each round; otherwise the second round would find the
        // device already open.
        const LineResult<std::unique_ptr<TtySerialLine>> opened = driver.openTty(asked);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ((*opened)->devicePath(), m_pty[0].path());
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
    // Plain alphabetical order would put ttyACM0, the CDC board, first.
    EXPECT_EQ(descriptions(driver), (std::vector<std::string>{"KC cable", "ModBus cable", "CDC board"}));
    const LineResult<std::unique_ptr<TtySerialLine>> first = driver.openTty("KC cable");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ((*first)->devicePath(), m_pty[1].path());
}

TEST_F(ListedAdaptersTest, TwoCablesOfOneMakeOpenAsTwoAdapters)
{
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB1", m_pty[1].path(), "USB-RS485 Cable"},
            {"ttyUSB0", m_pty[0].path(), "USB-RS485 Cable"},
        };
    });
    // Both results stay alive on purpose: the second request gets the other cable only because the
    // first is still open. The lower kernel name goes first although it is listed second.
    const LineResult<std::unique_ptr<TtySerialLine>> first = driver.openTty("USB-RS485 Cable");
    const LineResult<std::unique_ptr<TtySerialLine>> second = driver.openTty("USB-RS485 Cable");
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ((*first)->devicePath(), m_pty[0].path());
    EXPECT_EQ((*second)->devicePath(), m_pty[1].path());

    const LineResult<std::unique_ptr<TtySerialLine>> third = driver.openTty("USB-RS485 Cable");
    // Adapters of this description are listed but both are in use, hence not opened rather than
    // not found.
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error(), LineError::DeviceNotOpened);
}

// An adapter is known by its serial number wherever it is plugged in; clones that share one
// are known by the USB port instead, and a device that tells neither has no identity.
TEST_F(ListedAdaptersTest, IdentityIsTheSerialUnlessSharedThenTheUsbPath)
{
    // The paths serve for listing only; nothing here is opened. In the last case the shared serial
    // is ruled out and there is no USB path to fall back on, so both adapters end up without an
    // identity.
    const struct {
        const char* name;
        std::vector<TtyAdapterEntry> entries; // listed in kernel order
        std::vector<std::string> identities;
    } cases[] = {
        {"own serials",
         {{"ttyUSB0", "/dev/ttyUSB0", "FT232R", "FTDI_FT232R_A1", "pci-0000:00:14.0-usb-0:1:1.0"},
          {"ttyUSB1", "/dev/ttyUSB1", "FT232R", "FTDI_FT232R_B2", "pci-0000:00:14.0-usb-0:2:1.0"}},
         {"FTDI_FT232R_A1", "FTDI_FT232R_B2"}},
        {"clones sharing one serial",
         {{"ttyUSB0", "/dev/ttyUSB0", "CH340", "1a86_USB_Serial", "pci-0000:00:14.0-usb-0:1:1.0"},
          {"ttyUSB1", "/dev/ttyUSB1", "CH340", "1a86_USB_Serial", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"ttyUSB2", "/dev/ttyUSB2", "FT232R", "FTDI_FT232R_C3", "pci-0000:00:14.0-usb-0:3:1.0"}},
         {"pci-0000:00:14.0-usb-0:1:1.0", "pci-0000:00:14.0-usb-0:2:1.0", "FTDI_FT232R_C3"}},
        {"no serial, a path", {{"ttyUSB0", "/dev/ttyUSB0", "X", "", "platform-usb-0:4:1.0"}}, {"platform-usb-0:4:1.0"}},
        {"neither", {{"ttyUSB0", "/dev/ttyUSB0", "X", "", ""}}, {""}},
        {"a shared serial and no path", {{"ttyUSB0", "a", "X", "S", ""}, {"ttyUSB1", "b", "X", "S", ""}}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result runs parallel to the entries, one identity for each in the same order.
        EXPECT_EQ(adapterIdentities(c.entries), c.identities);
        // The driver lists each adapter under the same identity, in kernel order whatever
        // order udev gives.
        std::vector<TtyAdapterEntry> shuffled(c.entries.rbegin(), c.entries.rend());
        // Given in reverse, so the identities must move along with their entries when the driver
        // sorts them.
        TtyAdapterDriver driver([&] { return shuffled; });
        EXPECT_EQ(identities(driver), c.identities);
    }
}

TEST_F(ListedAdaptersTest, AnIdentityOpensExactlyItsAdapter)
{
    // Two clones of one description: by description the first in kernel order would be taken.
    TtyAdapterDriver driver([&] {
        return std::vector<TtyAdapterEntry>{
            {"ttyUSB0", m_pty[0].path(), "USB-RS485 Cable", "Clone_0001", "usb-0:1:1.0"},
            {"ttyUSB1", m_pty[1].path(), "USB-RS485 Cable", "Clone_0001", "usb-0:2:1.0"},
            {"ttyUSB2", m_pty[2].path(), "Other", "Other_0002", "usb-0:3:1.0"},
        };
    });
    const LineResult<std::unique_ptr<TtySerialLine>> second =
        driver.openTty(AdapterEntry{"USB-RS485 Cable", "usb-0:2:1.0"});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ((*second)->devicePath(), m_pty[1].path());
    // The identity decides, not the description that came with it.
    const LineResult<std::unique_ptr<TtySerialLine>> other =
        driver.openTty(AdapterEntry{"USB-RS485 Cable", "Other_0002"});
    ASSERT_TRUE(other.ok());
    EXPECT_EQ((*other)->devicePath(), m_pty[2].path());

    // The first case depends on the second clone still being open from above. In the last one both
    // clones go by their USB path, so the serial they share matches no adapter.
    const struct {
        const char* name;
        AdapterEntry entry;
        LineError error;
    } refused[] = {
        {"already open", {"USB-RS485 Cable", "usb-0:2:1.0"}, LineError::DeviceNotOpened},
        {"not listed", {"USB-RS485 Cable", "usb-0:9:1.0"}, LineError::DeviceNotFound},
        {"the shared serial is no identity here", {"USB-RS485 Cable", "Clone_0001"}, LineError::DeviceNotFound},
    };
    for (const auto& c : refused) {
        const LineResult<std::unique_ptr<TtySerialLine>> opened = driver.openTty(c.entry);
        ASSERT_FALSE(opened.ok()) << c.name;
        EXPECT_EQ(opened.error(), c.error) << c.name;
    }
    // Without an identity the first one of the description not yet open is taken, as before.
    const LineResult<std::unique_ptr<TtySerialLine>> first = driver.openTty("USB-RS485 Cable");
    // The second clone is still open, so the description leads to the remaining one.
    ASSERT_TRUE(first.ok());
    EXPECT_EQ((*first)->devicePath(), m_pty[0].path());
}

} // namespace
} // namespace darvent
