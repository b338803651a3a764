// The child process wrapper of the end-to-end tests: a child that has ended is seen as
// ended, one that will not end costs its test a bounded wait and a failure, not the CTest
// timeout, and none outlives a test process that crashes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/child_process.h"

namespace {

using e2e::Child;
using e2e::Clock;

TEST(ChildProcess, AChildThatEndedIsNotRunningAndGivesItsStatus)
{
    Child child({"/bin/sh", "-c", "exit 7"});
    EXPECT_TRUE(child.pump(std::chrono::seconds(10), [&] { return !child.running(); })) << "still seen as running";
    EXPECT_EQ(child.waitForExit(std::chrono::seconds(1)), 7);
}

// EXPECT_NONFATAL_FAILURE's statement cannot reach the test's locals; the child's id comes
// out through this.
pid_t g_stubborn = -1;

TEST(ChildProcess, AChildThatIgnoresSigtermIsKilledAfterTheLimitAndTheTestFails)
{
    const auto start = Clock::now();
    EXPECT_NONFATAL_FAILURE(
        {
            // exec keeps the ignored SIGTERM: sleep is the child, and it does not end on it.
            Child stubborn({"/bin/sh", "-c", "trap '' TERM; echo ready; exec sleep 60"});
            stubborn.setEndLimit(std::chrono::milliseconds(300));
            g_stubborn = stubborn.pid();
            EXPECT_TRUE(stubborn.pump(std::chrono::seconds(10), [&] { return !stubborn.out().empty(); }));
        },
        "did not end within 300 ms of SIGTERM");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    ASSERT_GT(g_stubborn, 0);
    // Killed and reaped: no process, not even a zombie, is left under that id.
    EXPECT_EQ(::kill(g_stubborn, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, RunUntilCollectsTheOutputOfEveryChild)
{
    Child first({"/bin/sh", "-c", "echo one; exec sleep 60"});
    Child second({"/bin/sh", "-c", "echo two; exec sleep 60"});
    EXPECT_TRUE(e2e::runUntil(std::chrono::seconds(10), {&first, nullptr, &second},
                              [&] { return first.out() == "one\n" && second.out() == "two\n"; }))
        << first.out() << second.out();
    EXPECT_FALSE(e2e::runUntil(std::chrono::milliseconds(50), {&first, &second}, [] { return false; }));
}

TEST(ChildProcess, InputOfAChildEndsWhenTheTestClosesItWhileOtherChildrenRun)
{
    Child reader({"/bin/sh", "-c", "cat >/dev/null; echo input ended"});
    Child other({"/bin/sleep", "60"});
    reader.closeInput();
    EXPECT_TRUE(reader.pump(std::chrono::seconds(5), [&] { return reader.out() == "input ended\n"; }))
        << "a later child holds the input open";
}

TEST(ChildProcess, ChildrenEndWithATestProcessThatIsKilled)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // The crashing test: two children, the simulator's way of waiting for the end of its
        // input included, then SIGKILL with both running.
        ::close(pipeEnds[0]);
        Child reader({"/bin/sh", "-c", "cat >/dev/null; exec sleep 60"});
        Child sleeper({"/bin/sleep", "60"});
        const std::string pids = std::to_string(reader.pid()) + " " + std::to_string(sleeper.pid());
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], pids.data(), pids.size());
        ::close(pipeEnds[1]);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(pipeEnds[1]);
    char buffer[64] = {};
    ASSERT_GT(::read(pipeEnds[0], buffer, sizeof buffer - 1), 0);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::istringstream pids(buffer);
    for (pid_t pid; pids >> pid;) {
        // Ended: gone, or a zombie left for whoever adopted it to reap.
        const auto ended = [pid] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string id, name, state;
            return !(stat >> id >> name >> state) || state == "Z";
        };
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!ended() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended()) << "child " << pid << " outlived the test process";
        if (!ended())
            ::kill(pid, SIGKILL);
    }
}

} // namespace
