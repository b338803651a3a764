// The station binary against darvent-sim over pseudo-terminals: what crosses the line is
// what a real controller would see.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard streams on pipes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
    {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
            std::abort();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            for (const auto& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
        fcntl(m_out, F_SETFL, O_NONBLOCK);
        fcntl(m_err, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        for (int fd : {m_in, m_out, m_err})
            if (fd >= 0)
                close(fd);
    }

    void signal(int number) { kill(m_pid, number); }
    // The exit status once the process has ended within the limit (collecting its output
    // meanwhile); -1 when it still runs, 1000 + N when signal N ended it.
    int waitForExit(std::chrono::milliseconds limit)
    {
        int result = -1;
        pump(limit, [&] {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) != m_pid)
                return false;
            m_pid = -1;
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            return true;
        });
        return result;
    }
    bool running() const { return m_pid > 0 && kill(m_pid, 0) == 0; }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Collects output for the given time; returns when `until` says so or time is up.
    template <class Pred>
    bool pump(std::chrono::milliseconds limit, Pred until)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (until())
                return true;
            pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
            poll(fds, 2, 20);
            drain(m_out, m_stdout);
            drain(m_err, m_stderr);
        }
        return until();
    }

    const std::string& out() const { return m_stdout; }
    const std::string& err() const { return m_stderr; }

private:
    static void drain(int fd, std::string& into)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            into.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_stdout, m_stderr;
};

int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

class StationOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_workdir =
            std::filesystem::temp_directory_path() / ("darvent-e2e-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_workdir);
        sim = std::make_unique<Child>(std::vector<std::string>{DARVENT_SIM_BIN, "--log-commands", "--exit-on-eof"});
        ASSERT_TRUE(
            sim->pump(std::chrono::seconds(5), [&] { return sim->out().find("modbus: ") != std::string::npos; }))
            << sim->out() << sim->err();
        std::smatch m;
        const std::string out = sim->out();
        ASSERT_TRUE(std::regex_search(out, m, std::regex("controller: (\\S+)")));
        controllerPath = m[1];
    }
    void TearDown() override
    {
        station.reset();
        sim.reset();
        std::filesystem::remove_all(m_workdir);
    }

    void startStation() { station = launchStation(); }
    std::unique_ptr<Child> launchStation()
    {
        return std::make_unique<Child>(std::vector<std::string>{DARVENT_STATION_BIN, "--workdir", m_workdir.string(),
                                                                "--controller-port", controllerPath, "--trace-link"},
                                       std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"});
    }

    // Collects both processes' output until the condition holds or the limit passes; the
    // limit only bounds a failing run.
    template <class Pred>
    bool runUntil(std::chrono::milliseconds limit, Pred condition)
    {
        const auto end = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() >= end)
                return false;
            station->pump(std::chrono::milliseconds(20), [] { return false; });
            sim->pump(std::chrono::milliseconds(5), [] { return false; });
        }
        return true;
    }

    int accepted() const { return countOf(station->err(), "link: status frame accepted"); }

    static constexpr std::chrono::seconds kLimit{20};

    std::filesystem::path m_workdir;
    std::unique_ptr<Child> sim;
    std::unique_ptr<Child> station;
    std::string controllerPath;
};

TEST_F(StationOnSim, HeartbeatArrivesAndTrickledStatusFramesAreAccepted)
{
    startStation();
    // The simulator logs only command frames whose CRC-8 is right; it sends about two status
    // frames a second in uneven chunks.
    EXPECT_TRUE(runUntil(kLimit,
                         [&] {
                             return countOf(sim->out(), "cmd 96 90") >= 2 && countOf(sim->out(), "cmd 96 0\n") >= 2 &&
                                    accepted() >= 6;
                         }))
        << sim->out() << station->err();
    EXPECT_EQ(countOf(station->err(), "link: silence"), 0) << station->err();
    EXPECT_NE(station->err().find("link: Соединение с KC-5120 установлено."), std::string::npos) << station->err();
}

TEST_F(StationOnSim, SilenceIsReportedAndTheLinkRecoversWithAFullResend)
{
    startStation();
    // The link runs: frames are accepted and the station has told the controller entry 92.
    ASSERT_TRUE(runUntil(kLimit, [&] { return accepted() >= 1 && sim->out().find("cmd 92 1") != std::string::npos; }))
        << sim->out() << station->err();
    sim->send("silent on");
    EXPECT_TRUE(runUntil(kLimit, [&] {
        return station->err().find("link: silence: Отсутствует обмен с системой ZB!") != std::string::npos;
    })) << station->err();
    const std::size_t before = sim->out().size();
    sim->send("silent off");
    // The full resend repeats the entries the station had set (92 = 1: no controller group active).
    EXPECT_TRUE(runUntil(kLimit,
                         [&] {
                             return station->err().find("link: exchange restored") != std::string::npos &&
                                    sim->out().find("cmd 92 1", before) != std::string::npos;
                         }))
        << station->err() << sim->out().substr(before);
}

} // namespace

TEST_F(StationOnSim, TerminationSignalEndsTheStationInOrderWithStatusZero)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        startStation();
        ASSERT_TRUE(runUntil(kLimit, [&] { return accepted() >= 2; })) << station->err();
        station->signal(number);
        EXPECT_EQ(station->waitForExit(kLimit), 0) << "signal " << number << "\n" << station->err();
        station.reset();
    }
}

TEST_F(StationOnSim, SecondStationOnTheSameFolderSaysSoAndLeavesTheFirstAlone)
{
    startStation();
    ASSERT_TRUE(runUntil(kLimit, [&] { return accepted() >= 1; })) << station->err();
    auto second = launchStation();
    EXPECT_TRUE(second->pump(kLimit, [&] {
        return second->err().find("another station runs in") != std::string::npos;
    })) << second->err();
    const int before = accepted();
    EXPECT_TRUE(runUntil(kLimit, [&] { return accepted() > before + 1; })) << station->err();
    EXPECT_TRUE(station->running());
    second.reset();
    // The lock dies with its process: a station started after the first ended takes the folder.
    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(kLimit), 0);
    startStation();
    EXPECT_TRUE(runUntil(kLimit, [&] { return accepted() >= 1; })) << station->err();
}
