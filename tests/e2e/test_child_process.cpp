// The child process wrapper of the end-to-end tests: a child that has ended is seen as
// ended, and one that will not end costs its test a bounded wait and a failure, not the
// CTest timeout.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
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

} // namespace
