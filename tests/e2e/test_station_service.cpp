// The station binary as a service manager and an operator's machine meet it: termination
// signals during a scenario run, a read-only station folder, and journal names under the
// locale the process has.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/cp1251.h"
#include "core/journal/scenario_journal.h"
#include "core/small_disk.h"
#include "e2e/child_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::Clock;
using e2e::countOf;

// Runs the station as a service would, with a simulator on its controller port, and judges it by
// its exit status, its error output and the journal it leaves on disk. launchStation adds a test's
// own options and environment to a fixed command line; journalNames and journalLines read the
// folder afresh on each call, so they can serve as conditions in runUntil while the station is
// still writing. journalLines answers only when there is exactly one journal file, so tests that
// start several stations clear the folder between them.
class StationService : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_workdir = fs::temp_directory_path() / ("darvent-service-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_workdir);
        e2e::SimOnPtys started = e2e::startSim();
        sim = std::move(started.child);
        ASSERT_FALSE(started.controllerPath.empty());
        controllerPath = started.controllerPath;
    }
    void TearDown() override
    {
        // A station still running could go on writing into the folder while it is being removed.
        station.reset();
        sim.reset();
        fs::remove_all(m_workdir);
    }

    // Returns the child instead of storing it, so that a test can hold a second station beside the
    // first. The folder is a parameter because the read-only test may run on a mounted disk and
    // not in m_workdir.
    std::unique_ptr<Child> launchStation(const fs::path& workdir, const std::vector<std::string>& options = {},
                                         const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> argv{DARVENT_STATION_BIN, "--workdir",    workdir.string(),
                                      "--controller-port", controllerPath, "--trace-link"};
        argv.insert(argv.end(), options.begin(), options.end());
        std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), environment.begin(), environment.end());
        return std::make_unique<Child>(argv, env);
    }

    template <class Pred>
    bool runUntil(std::chrono::milliseconds limit, Pred condition)
    {
        return e2e::runUntil(limit, {station.get(), sim.get()}, condition);
    }

    int accepted() const { return countOf(station->err(), "link: status frame accepted"); }

    fs::path journalFolder() const { return m_workdir / "Logs Recording"; }
    std::vector<std::string> journalNames() const
    {
        std::vector<std::string> names;
        // The folder is absent until the station makes it. With an error code that gives an empty
        // list, where the throwing form would break off a test that is merely polling.
        std::error_code ec;
        for (fs::directory_iterator it(journalFolder(), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }
    // The lines of the only journal file, in UTF-8.
    std::vector<std::string> journalLines() const
    {
        const auto names = journalNames();
        // No file yet and more than one file both give an empty result, which the waiting
        // conditions read as "not started".
        if (names.size() != 1)
            return {};
        std::ifstream in(journalFolder() / names[0], std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::vector<std::string> lines;
        // Takes only lines already closed by CRLF, so a line caught half written is left for the
        // next call. The bytes are cut before they are converted to UTF-8.
        for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(darvent::cp1251::toUtf8(bytes.substr(at, end - at)));
        return lines;
    }
    static bool endsWith(const std::string& line, const std::string& message)
    {
        // The brackets make the whole last field count: "b" matches "[x] [b]" but not "[x] [a b]".
        // The size comparison comes first because the subtraction after it would wrap round on a
        // shorter line.
        const std::string tail = "] [" + message + "]";
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }

    static constexpr std::chrono::seconds kLimit{20};

    fs::path m_workdir;
    std::unique_ptr<Child> sim;
    std::unique_ptr<Child> station;
    std::string controllerPath;
};

TEST_F(StationService, SecondTerminationSignalWaitsForTheOrderlyEndOfARunningScenarioRun)
{
    fs::copy_file(DARVENT_DEMO_CONFIG, m_workdir / "Config.ini");
    station = launchStation(m_workdir, {"--run-scenarios"});
    // The run starts once start-up, the settings load included, is over.
    ASSERT_TRUE(runUntil(std::chrono::seconds(60), [&] {
        // The start message has to be the last line, so the signals below fall into a run that has
        // just begun.
        const auto lines = journalLines();
        return !lines.empty() && countOf(lines.back(), darvent::journal_messages::kRunStarted) == 1;
    })) << station->err();
    // As `timeout` and service managers do: a second signal hard on the first.
    station->signal(SIGTERM);
    // Two pending signals of the same number merge into one; the pause lets the first be delivered
    // so that the second counts as another.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(kLimit), 0) << station->err();
    const auto lines = journalLines();
    ASSERT_FALSE(lines.empty());
    // A station cut off by the second signal would leave a journal without this closing line.
    EXPECT_TRUE(endsWith(lines.back(), darvent::journal_messages::kRunStopped)) << lines.back();
}

TEST_F(StationService, ReadOnlyStationFolderStartsAndStillKeepsASecondStationOut)
{
    // A read-only file system stops root too; an ordinary user is stopped by the mode.
    darvent::SmallDisk disk(64 * 1024);
    fs::path folder = m_workdir;
    // Prefers a disk remounted read-only. Failing that, taking the write permission from the
    // folder is enough for an ordinary user, but root ignores mode bits, so the test is skipped
    // there.
    if (disk.ok()) {
        ASSERT_EQ(::mount("tmpfs", disk.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        folder = disk.path();
    } else if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
        GTEST_SKIP() << disk.whyNot();
    }
    station = launchStation(folder);
    // Also stops waiting when the station has ended, so a refused start fails at once with its
    // error text and not after the full limit.
    ASSERT_TRUE(runUntil(kLimit, [&] { return accepted() >= 2 || !station->running(); })) << station->err();
    EXPECT_TRUE(station->running()) << station->err();
    // A folder that cannot be written must not be mistaken for one that is taken.
    EXPECT_EQ(station->err().find("another station"), std::string::npos) << station->err();

    auto second = launchStation(folder);
    EXPECT_TRUE(second->pump(kLimit, [&] {
        return second->err().find("another station runs in") != std::string::npos;
    })) << second->err();
    second.reset();

    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(kLimit), 0) << station->err();
    // An iterator on a folder equals the end iterator only when the folder is empty: keeping the
    // second station out has left no file behind.
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());
    fs::permissions(m_workdir, fs::perms::owner_all);
}

TEST_F(StationService, JournalNameFollowsTheTimeLocaleAndNoRegionChosenIsRussian)
{
    // Year with four digits and an hour without a leading zero, as in "журнал от 05-03-2024 создан
    // в 9-07-30.log".
    const std::string russian = "журнал от \\d{2}-\\d{2}-\\d{4} создан в \\d{1,2}-\\d{2}-\\d{2}\\.log";
    // LC_ALL outranks LC_TIME, and LC_TIME outranks LANG. So LC_ALL=C hides the German LANG and
    // gives the Russian form, while a German LC_TIME wins over LANG=C.UTF-8 and gives a two-digit
    // year and hour.
    const struct {
        std::vector<std::string> environment;
        std::string name;
    } cases[] = {
        {{"LC_ALL", "LC_TIME", "LANG=C.UTF-8"}, russian},
        {{"LC_ALL", "LC_TIME", "LANG=POSIX"}, russian},
        {{"LC_ALL=C", "LANG=de_DE.UTF-8"}, russian},
        {{"LC_ALL", "LC_TIME=de_DE.UTF-8", "LANG=C.UTF-8"},
         "журнал от \\d{2}-\\d{2}-\\d{2} создан в \\d{2}-\\d{2}-\\d{2}\\.log"},
        {{"LC_ALL", "LC_TIME", "LANG=en_US.UTF-8"},
         "журнал от \\d{1,2}-\\d{1,2}-\\d{2} создан в \\d{1,2}-\\d{2}-\\d{2} (AM|PM)\\.log"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& e : c.environment)
            label += e + " ";
        station = launchStation(m_workdir, {}, c.environment);
        ASSERT_TRUE(runUntil(kLimit, [&] { return !journalNames().empty() || !station->running(); })) << label << "\n"
                                                                                                      << station->err();
        const auto names = journalNames();
        // Exactly one name, and it belongs to this case, since the journal folder is removed at
        // the end of each round.
        ASSERT_EQ(names.size(), 1u) << label;
        EXPECT_TRUE(std::regex_match(names[0], std::regex(c.name))) << label << ": " << names[0];
        station->signal(SIGTERM);
        EXPECT_EQ(station->waitForExit(kLimit), 0) << label << "\n" << station->err();
        station.reset();
        fs::remove_all(journalFolder());
    }
}

} // namespace

// --run-scenarios as an installer meets it: the same stored settings give the same outcome
// as the operator's start button would, and a start that does not arm says why.
TEST_F(StationService, UnattendedStartArmsOrNamesItsReason)
{
    std::ifstream in(DARVENT_DEMO_CONFIG, std::ios::binary);
    const std::string demo(std::istreambuf_iterator<char>(in), {});
    // Works on a copy, so the cases do not affect each other, and changes the first match only. A
    // text that is not found is reported with EXPECT, as ASSERT cannot be used in a function that
    // returns a value.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string bytes = demo;
        const auto at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    // The values -1 and 0 look alike but differ: with -1 the run still arms, with 0 it is refused.
    // The last case removes the key together with its line end, so no empty line stays behind.
    const struct {
        const char* what;
        std::string config;
        bool arms;
        const char* reason;
    } cases[] = {
        {"no console chosen, as a fresh station saves", edited("ScriptSourceOpov=1", "ScriptSourceOpov=-1"), true, ""},
        {"\"откл\"", edited("ScriptSourceOpov=1", "ScriptSourceOpov=0"), false,
         "darvent-station: scenarios are switched off"},
        {"a key missing", edited("Control_ZB7=1\r\n", ""), false, "Config.ini failed to load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the settings and the journal of the previous case; an old journal would make a
        // second file and leave journalLines empty.
        fs::remove_all(m_workdir);
        fs::create_directories(m_workdir);
        std::ofstream(m_workdir / "Config.ini", std::ios::binary) << c.config;
        station = launchStation(m_workdir, {"--run-scenarios"});
        // Waits for either outcome, so a refused start is seen when it is announced and does not
        // use up the minute.
        ASSERT_TRUE(runUntil(std::chrono::seconds(60), [&] {
            const auto lines = journalLines();
            const bool started = !lines.empty() && countOf(lines.back(), darvent::journal_messages::kRunStarted) == 1;
            return started || countOf(station->err(), "no scenario run started") == 1;
        })) << station->err();
        const auto lines = journalLines();
        const bool started = !lines.empty() && countOf(lines.back(), darvent::journal_messages::kRunStarted) == 1;
        EXPECT_EQ(started, c.arms) << station->err();
        if (!c.arms) {
            // The reason must be given exactly once, not merely appear somewhere.
            EXPECT_EQ(countOf(station->err(), c.reason), 1) << station->err();
        }
        station->signal(SIGTERM);
        // A refused start is no failure of the process: the status after SIGTERM is 0 in both
        // outcomes.
        EXPECT_EQ(station->waitForExit(kLimit), 0) << station->err();
        station.reset();
    }
}
