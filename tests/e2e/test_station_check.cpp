// darvent-station --check as an installer runs it: a pseudo-terminal pair stands in for the
// two adapters, SDL's dummy driver for the sound card, and no display is there at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;

// Runs the station binary with --check as a child process and compares its exit status and its
// report, line by line. Pty supplies device names for the two port options, runCheck starts the
// child and collects what it printed, and lines cuts that text up so that a test can address a
// report line by its index. The fixture gives a test its own folder and two pseudo-terminals;
// whatever the check is to find there has to be laid down before the run. The test at the end
// needs none of this and starts the binary with its information options.
class Pty {
public:
    Pty()
    {
        char name[128] = {};
        // The constructor reports no failure itself: the path stays empty, and SetUp turns an
        // empty path into a failed test.
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_path = name;
    }
    ~Pty()
    {
        // A descriptor is still -1 when openpty failed, and is then skipped.
        for (int fd : {m_master, m_slave})
            if (fd >= 0)
                ::close(fd);
    }
    // A copy would close the same descriptor numbers a second time, perhaps after they had been
    // given to another file.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& path() const { return m_path; }

private:
    // Nothing reads the master, but it has to stay open: closing it hangs up the slave, and the
    // check could no longer open the path.
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

// Returns only lines that are complete: "a\n\nb" gives "a" and an empty line, and the unfinished
// "b" is dropped.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// For report lines whose position a test leaves open. rfind with position 0 can match only at the
// start of the line, so this is a prefix test and not a search.
bool startsWithLine(const std::vector<std::string>& all, const std::string& head)
{
    for (const std::string& line : all)
        if (line.rfind(head, 0) == 0)
            return true;
    return false;
}

struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
};

CheckRun runCheck(const fs::path& workdir, const std::string& controller, const std::string& modbus)
{
    // The state folder lies inside the work folder and is not created here, so a test that finds
    // the work folder empty afterwards also knows that no state folder was made.
    Child check({DARVENT_STATION_BIN, "--check", "--workdir", workdir.string(), "--controller-port", controller,
                 "--modbus-port", modbus},
                {"SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                 "XDG_STATE_HOME=" + (workdir / "state").string()});
    // The summary is the report's last line; then the program ends.
    check.pump(std::chrono::seconds(20), [&] {
        // The summary may arrive in pieces, so its first words are not enough; the line end shows
        // that the rest has come. back() is reached only after find has succeeded, hence never on
        // empty output.
        return check.out().find("darvent-station --check: ") != std::string::npos && check.out().back() == '\n';
    });
    CheckRun run;
    // A pump that ran out of time is not reported here; the status and the texts show it to the
    // test.
    run.status = check.waitForExit(std::chrono::seconds(10));
    run.out = check.out();
    run.err = check.err();
    return run;
}

CheckRun runCheck(const fs::path& workdir, const Pty& controller, const Pty& modbus)
{
    return runCheck(workdir, controller.path(), modbus.path());
}

// The pseudo-terminals are members, so they are open before SetUp and stay open until after
// TearDown, for the whole of every run in between.
class StationCheckBinary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that CTest runs in parallel out of each other's
        // folders.
        m_workdir = fs::temp_directory_path() / ("darvent-check-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_workdir);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no check starts with an
        // empty port name.
        ASSERT_FALSE(controller.path().empty());
        ASSERT_FALSE(modbus.path().empty());
    }
    void TearDown() override { fs::remove_all(m_workdir); }

    fs::path m_workdir;
    Pty controller;
    Pty modbus;
};

TEST_F(StationCheckBinary, PtyPairAsAdaptersOnAFreshFolderIsWellWithoutADisplay)
{
    const CheckRun run = runCheck(m_workdir, controller, modbus);
    const std::vector<std::string> report = lines(run.out);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // This has to be an ASSERT: the lines below index the report, which must not be shorter than
    // they expect.
    ASSERT_GE(report.size(), 8u) << run.out << run.err;
    // Named devices take their roles from the command line; nothing remembered counts.
    EXPECT_EQ(report[0], "ok      controller link: " + controller.path() +
                             ": named by --controller-port; opens for reading and writing");
    EXPECT_EQ(report[1],
              "ok      ModBus line: " + modbus.path() + ": named by --modbus-port; opens for reading and writing");
    EXPECT_EQ(report[2], "ok      sound output: the system's default output opens (Config.ini chooses none)");
    EXPECT_EQ(report[3], "ok      settings: " + (m_workdir / "Config.ini").string() +
                             " is absent: the station starts with its defaults and says so");
    EXPECT_EQ(report[4], "ok      journal folder: " + (m_workdir / "Logs Recording").string() +
                             " does not exist yet; the station makes it at start");
    // Searched by its beginning, since neither its place in the report nor the text after the
    // folder is fixed by this test.
    EXPECT_TRUE(startsWithLine(report, "ok      station folder: no other station runs in " + m_workdir.string()))
        << run.out;
    EXPECT_TRUE(report.back().rfind("darvent-station --check: 0 problems, ", 0) == 0) << run.out;
    // A look only: nothing is left in the station folder, no state folder is made.
    EXPECT_TRUE(fs::is_empty(m_workdir));
}

TEST_F(StationCheckBinary, ConfigIniThatStopsTheLoadNamesItsKeyAndFailsTheCheck)
{
    // Binary mode keeps the CRLF line ends and the non-ASCII bytes of the demo settings as they
    // are.
    std::ifstream demo(DARVENT_DEMO_CONFIG, std::ios::binary);
    std::string config(std::istreambuf_iterator<char>(demo), {});
    // The leading line feed ties the match to the start of a line, so a longer key with the same
    // ending is not taken for this one.
    const std::string key = "\nSetTimeDelLogs=";
    const auto at = config.find(key);
    ASSERT_NE(at, std::string::npos);
    // Replaces just the value, from behind the '=' up to the '\r'. The key text is 16 characters
    // long: found at 100, with a one-digit value, the value starts at 116, the '\r' stands at 117,
    // and one character gives way to "month".
    config.replace(at + key.size(), config.find('\r', at + key.size()) - at - key.size(), "month");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the check reads it.
    std::ofstream(m_workdir / "Config.ini", std::ios::binary) << config;

    const CheckRun run = runCheck(m_workdir, controller, modbus);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::vector<std::string> report = lines(run.out);
    ASSERT_GE(report.size(), 4u) << run.out << run.err;
    EXPECT_TRUE(report[3].rfind("PROBLEM settings: the load of " + (m_workdir / "Config.ini").string(), 0) == 0)
        << report[3];
    EXPECT_NE(report[3].find("'month' is not a valid integer value"), std::string::npos) << report[3];
    EXPECT_NE(report[3].find("Секция [TimeDelLogs], ключ SetTimeDelLogs. To do: "), std::string::npos) << report[3];
    // The singular "1 problem, " also shows that the bad key is the only thing counted.
    EXPECT_TRUE(report.back().rfind("darvent-station --check: 1 problem, ", 0) == 0) << run.out;
}

// Whatever stands under the name Config.ini, the check ends on time (the run gives it 30 s),
// names it a problem and grows no larger than a settings file.
TEST_F(StationCheckBinary, OddConfigIniIsAProblemAndTheCheckEnds)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* found;
    };
    // Opening a FIFO that has no writer blocks a plain reader, and /dev/zero never comes to an
    // end, so a check that simply read the file would hang or grow.
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "is a FIFO, not a file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path config = m_workdir / "Config.ini";
        // Clears the previous case. remove_all takes away a link itself and not its target, and
        // finding nothing in the first round is no error.
        fs::remove_all(config);
        c.make(config);
        const CheckRun run = runCheck(m_workdir, controller, modbus);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::vector<std::string> report = lines(run.out);
        ASSERT_GE(report.size(), 4u) << run.out << run.err;
        EXPECT_TRUE(report[3].rfind("PROBLEM settings: " + config.string() + " is ", 0) == 0) << report[3];
        EXPECT_NE(report[3].find(c.found), std::string::npos) << report[3];
    }
}

TEST_F(StationCheckBinary, OneDeviceForBothPortsIsAProblem)
{
    const fs::path link = m_workdir / "ttyAlias";
    fs::create_symlink(controller.path(), link);
    // The first round gives the same name twice; the second gives a link, where comparing the two
    // names as text would find no match.
    for (const std::string& second : {controller.path(), link.string()}) {
        SCOPED_TRACE(second);
        const CheckRun run = runCheck(m_workdir, controller.path(), second);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::vector<std::string> report = lines(run.out);
        ASSERT_FALSE(report.empty()) << run.err;
        // The message must repeat both names as given on the command line, the link unresolved.
        EXPECT_TRUE(report[0].rfind("PROBLEM adapters: " + controller.path() + " (--controller-port) and " + second +
                                        " (--modbus-port) are the same device",
                                    0) == 0)
            << report[0];
    }
}

} // namespace

// --help and --version over a shell without a display: printed, and the program ends well.
TEST(StationInfoOptions, HelpAndVersionNeedNoDisplay)
{
    // In the last case the folder does not exist, so --version has to be answered without needing
    // it.
    const struct {
        std::vector<std::string> args;
        std::string printed;
    } cases[] = {
        {{"--help"}, "--run-scenarios"},
        {{"-h"}, "--workdir"},
        {{"--version"}, "darvent-station "},
        {{"--workdir", "/nonexistent", "--version"}, "darvent-station "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{DARVENT_STATION_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Child info(argv, {"LC_ALL=C.UTF-8", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
        // The result can be ignored because the same text is looked for again after the exit.
        info.pump(std::chrono::seconds(10), [&] { return info.out().find(c.printed) != std::string::npos; });
        const int status = info.waitForExit(std::chrono::seconds(10));
        EXPECT_EQ(status, 0) << c.args.front() << ": " << info.err();
        EXPECT_NE(info.out().find(c.printed), std::string::npos) << c.args.front() << ": " << info.out();
        // Qt's message about a display it cannot reach speaks of the platform plugin, so the word
        // must not turn up here.
        EXPECT_EQ(info.err().find("platform"), std::string::npos) << info.err();
    }
}
