// The station binary under a service manager, as systemd runs it: a datagram socket named by
// NOTIFY_SOCKET stands in for the manager and WATCHDOG_USEC asks for a watchdog. And the
// start after a kill -9: the previous run's crash said first in the journal, and the run armed
// again when it was armed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
#include "e2e/child_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::Clock;
using e2e::countOf;
using namespace std::chrono_literals;

constexpr const char* kCrashLine = "Предыдущий запуск станции завершён аварийно (начат ";

// What the manager hears, each message with the moment it arrived.
class FakeSupervisor {
public:
    struct Message {
        Clock::time_point at;
        std::string text;
    };

    explicit FakeSupervisor(const fs::path& path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.c_str());
        fs::remove(m_path);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << m_path;
    }
    ~FakeSupervisor()
    {
        ::close(m_fd);
        fs::remove(m_path);
    }
    std::string environment() const { return "NOTIFY_SOCKET=" + m_path.string(); }

    // Takes what has arrived.
    const std::vector<Message>& heard()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_heard.push_back({Clock::now(), std::string(buffer, static_cast<std::size_t>(n))});
        }
        return m_heard;
    }
    std::vector<Clock::time_point> momentsOf(const std::string& text)
    {
        std::vector<Clock::time_point> at;
        for (const Message& m : heard())
            if (m.text == text)
                at.push_back(m.at);
        return at;
    }
    int countAfter(const std::string& text, Clock::time_point from)
    {
        const auto at = momentsOf(text);
        return static_cast<int>(std::count_if(at.begin(), at.end(), [&](auto t) { return t > from; }));
    }

private:
    fs::path m_path;
    int m_fd = -1;
    std::vector<Message> m_heard;
};

class StationSupervised : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_workdir = fs::temp_directory_path() / ("darvent-supervised-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_workdir);
        fs::create_directories(m_workdir);
        fs::copy_file(DARVENT_DEMO_CONFIG, m_workdir / "Config.ini");
        e2e::SimOnPtys started = e2e::startSim();
        sim = std::move(started.child);
        ASSERT_FALSE(started.controllerPath.empty());
        m_controllerPath = started.controllerPath;
    }
    void TearDown() override
    {
        station.reset();
        sim.reset();
        m_manager = nullptr;
        fs::remove_all(m_workdir);
    }

    std::unique_ptr<Child> launch(const std::vector<std::string>& options, const std::vector<std::string>& environment)
    {
        std::vector<std::string> argv{DARVENT_STATION_BIN, "--workdir", m_workdir.string(), "--controller-port",
                                      m_controllerPath};
        argv.insert(argv.end(), options.begin(), options.end());
        std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy", "NOTIFY_SOCKET",
                                     "WATCHDOG_USEC", "WATCHDOG_PID"};
        env.insert(env.end(), environment.begin(), environment.end());
        return std::make_unique<Child>(argv, env);
    }

    // A socket's path must fit in sun_path (108 bytes), which the test folder's name may not.
    static fs::path socketPath() { return fs::temp_directory_path() / ("dv-notify-" + std::to_string(getpid())); }

    // The manager's messages are taken as they arrive, so each is stamped with its moment.
    template <class Pred>
    bool runUntil(std::chrono::milliseconds limit, Pred condition)
    {
        return e2e::runUntil(limit, {station.get(), sim.get()}, [&] {
            if (m_manager)
                m_manager->heard();
            return condition();
        });
    }
    void runFor(std::chrono::milliseconds span)
    {
        const auto end = Clock::now() + span;
        runUntil(span + 1s, [&] { return Clock::now() >= end; });
    }

    // The newest journal file's lines (each start writes a file of its own).
    std::vector<std::string> newestJournal() const
    {
        fs::path newest;
        fs::file_time_type newestTime{};
        std::error_code ec;
        for (fs::directory_iterator it(m_workdir / "Logs Recording", ec), end; !ec && it != end; it.increment(ec))
            if (newest.empty() || it->last_write_time() >= newestTime) {
                newest = it->path();
                newestTime = it->last_write_time();
            }
        std::vector<std::string> lines;
        if (newest.empty())
            return lines;
        std::ifstream in(newest, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(darvent::cp1251::toUtf8(bytes.substr(at, end - at)));
        return lines;
    }
    std::size_t journalCount() const
    {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(m_workdir / "Logs Recording", ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }
    static bool armedIn(const std::vector<std::string>& lines)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return countOf(l, darvent::journal_messages::kRunStarted) > 0; });
    }

    fs::path m_workdir;
    FakeSupervisor* m_manager = nullptr;
    std::string m_controllerPath;
    std::unique_ptr<Child> sim;
    std::unique_ptr<Child> station;
};

TEST_F(StationSupervised, ReadyAfterStartUpWatchdogAtTheAskedCadenceNoneWhileStoppedAndStoppingAtTheEnd)
{
    FakeSupervisor manager(socketPath());
    m_manager = &manager;
    station = launch({"--run-scenarios"}, {manager.environment(), "WATCHDOG_USEC=1000000"});
    // READY comes once start-up has completed: by then the run is armed and journalled.
    bool armedAtReady = false;
    ASSERT_TRUE(runUntil(60s, [&] {
        if (manager.momentsOf("READY=1").empty())
            return false;
        armedAtReady = armedIn(newestJournal());
        return true;
    })) << station->err();
    EXPECT_TRUE(armedAtReady) << "READY before the run was armed";
    const auto heard = manager.heard();
    const auto ready = std::find_if(heard.begin(), heard.end(), [](const auto& m) { return m.text == "READY=1"; });
    const auto statusBefore = std::find_if(std::make_reverse_iterator(ready), heard.rend(),
                                           [](const auto& m) { return m.text.rfind("STATUS=", 0) == 0; });
    ASSERT_NE(statusBefore, heard.rend());
    EXPECT_EQ(statusBefore->text, "STATUS=Соединение с KC-5120 установлено. Сценарий запущен.");

    // Half of the 1 s period: a message every 500 ms.
    auto from = Clock::now();
    runFor(3000ms);
    std::vector<Clock::time_point> beats;
    for (auto t : manager.momentsOf("WATCHDOG=1"))
        if (t > from)
            beats.push_back(t);
    EXPECT_GE(beats.size(), 5u);
    EXPECT_LE(beats.size(), 7u);
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(beats[i] - beats[i - 1]).count();
        EXPECT_GT(gap, 300) << "beat " << i;
        EXPECT_LT(gap, 800) << "beat " << i;
    }

    // Stopped, it says nothing; going on, it beats again.
    station->signal(SIGSTOP);
    const auto stopped = Clock::now();
    runFor(2500ms);
    EXPECT_EQ(manager.countAfter("WATCHDOG=1", stopped + 50ms), 0);
    station->signal(SIGCONT);
    from = Clock::now();
    ASSERT_TRUE(runUntil(3000ms, [&] { return manager.countAfter("WATCHDOG=1", from) > 0; }));

    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(20s), 0) << station->err();
    EXPECT_EQ(manager.momentsOf("STOPPING=1").size(), 1u);
}

TEST_F(StationSupervised, AHandlerBlockedOnTheMainThreadSendsNoWatchdog)
{
    FakeSupervisor manager(socketPath());
    m_manager = &manager;
    station = launch({"--run-scenarios"},
                     {manager.environment(), "WATCHDOG_USEC=1000000", "DARVENT_TEST_BLOCK_MAIN_THREAD_AFTER_MS=6000"});
    ASSERT_TRUE(runUntil(60s, [&] { return countOf(station->err(), "main thread blocked") > 0; })) << station->err();
    const auto blocked = Clock::now();
    ASSERT_FALSE(manager.momentsOf("READY=1").empty()) << "start-up took longer than the hook's delay";
    EXPECT_GT(manager.momentsOf("WATCHDOG=1").size(), 0u);
    runFor(3000ms);
    EXPECT_EQ(manager.countAfter("WATCHDOG=1", blocked + 50ms), 0);
    // A blocked station ends only by SIGKILL, as the manager's watchdog ends it.
    station->signal(SIGKILL);
    EXPECT_EQ(station->waitForExit(10s), 1000 + SIGKILL);
}

TEST_F(StationSupervised, WithoutAManagerTheStationStartsAndEndsAsAlone)
{
    // No NOTIFY_SOCKET: nothing to tell, and the start is no slower for it.
    station = launch({"--run-scenarios"}, {});
    ASSERT_TRUE(runUntil(60s, [&] { return armedIn(newestJournal()); })) << station->err();
    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(20s), 0) << station->err();
}

// kill -9 and orderly ends in sequence, each start plain (no --run-scenarios) after the first.
TEST_F(StationSupervised, AStartAfterAKillSaysSoFirstAndArmsAgainOnlyWhenThatRunWasArmed)
{
    struct Step {
        const char* what;
        bool runScenarios; // this start is asked to arm
        bool crashLine;    // this start's journal begins with the crash line
        bool armed;        // this start arms (asked, or again after a crashed armed run)
        bool kill;         // this run ends by kill -9, else by SIGTERM
    };
    const Step steps[] = {
        {"first start, armed by its option, killed", true, false, true, true},
        {"after the crash of an armed run: the line, armed again; killed", false, true, true, true},
        {"after a second crash: the same; ends in order", false, true, true, false},
        {"after an orderly end: plain, not armed; killed unarmed", false, false, false, true},
        {"after the crash of an unarmed run: the line, not armed; ends in order", false, true, false, false},
        {"after an orderly end: plain", false, false, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t journalsBefore = journalCount();
        // Journal files are named by the second they were created in.
        std::this_thread::sleep_for(1100ms);
        station =
            launch(step.runScenarios ? std::vector<std::string>{"--run-scenarios"} : std::vector<std::string>{}, {});
        // Start-up completes: armed, or the paced load's end (the gauge's last step, with its
        // settings indicator) has passed and nothing armed.
        ASSERT_TRUE(runUntil(60s, [&] {
            return journalCount() > journalsBefore && (armedIn(newestJournal()) || !step.armed);
        })) << station->err();
        if (!step.armed)
            runFor(9000ms);                 // longer than a paced load: an arming would have come by now
        const auto lines = newestJournal(); // a plain start writes no line at all
        const std::string first = lines.empty() ? std::string() : lines.front();
        EXPECT_EQ(countOf(first, kCrashLine) == 1, step.crashLine) << first;
        EXPECT_EQ(armedIn(lines), step.armed);
        EXPECT_EQ(countOf(station->err(), kCrashLine) == 1, step.crashLine) << station->err();
        if (step.kill) {
            station->signal(SIGKILL);
            EXPECT_EQ(station->waitForExit(10s), 1000 + SIGKILL);
        } else {
            station->signal(SIGTERM);
            EXPECT_EQ(station->waitForExit(20s), 0) << station->err();
        }
        station.reset();
    }
}

} // namespace
