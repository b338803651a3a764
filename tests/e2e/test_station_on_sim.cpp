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

#include "e2e/child_process.h"

namespace {

using e2e::Child;
using e2e::Clock;
using e2e::countOf;

// Joins the station and the simulator by a pseudo-terminal and judges the link from both ends: the
// simulator's output shows which commands reached it, the station's error output traces what it
// accepted or missed. SetUp starts the simulator alone and keeps the path of its controller line;
// a test then starts the station and waits in runUntil, which pumps both children until a
// condition on their texts holds. Those texts only accumulate, so a test that waits for something
// new first notes a size or a count.
class StationOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_workdir =
            std::filesystem::temp_directory_path() / ("darvent-e2e-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_workdir);
        e2e::SimOnPtys started = e2e::startSim({"--log-commands"});
        // Taken over before the path is checked, so that TearDown ends the simulator even when the
        // ASSERT leaves SetUp early.
        sim = std::move(started.child);
        ASSERT_FALSE(started.controllerPath.empty());
        controllerPath = started.controllerPath;
    }
    void TearDown() override
    {
        // Both children end before the folder goes, the station first, while its line still has a
        // simulator at the other end.
        station.reset();
        sim.reset();
        std::filesystem::remove_all(m_workdir);
    }

    // The new process is launched before the assignment destroys the old Child. A station that may
    // still run must therefore be ended first, or the two would meet on one folder.
    void startStation() { station = launchStation(); }
    std::unique_ptr<Child> launchStation()
    {
        return std::make_unique<Child>(std::vector<std::string>{DARVENT_STATION_BIN, "--workdir", m_workdir.string(),
                                                                "--controller-port", controllerPath, "--trace-link"},
                                       std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"});
    }

    template <class Pred>
    bool runUntil(std::chrono::milliseconds limit, Pred condition)
    {
        return e2e::runUntil(limit, {station.get(), sim.get()}, condition);
    }

    // Counts from the start of the present station process; a newly started one begins at zero
    // again.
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
                             // The line end pins the second value to exactly 0. At about two
                             // frames a second, six accepted frames take some three seconds, well
                             // within the limit.
                             return countOf(sim->out(), "cmd 96 90") >= 2 && countOf(sim->out(), "cmd 96 0\n") >= 2 &&
                                    accepted() >= 6;
                         }))
        << sim->out() << station->err();
    // The pauses between the uneven chunks must not be taken for silence.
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
    // Noted before the line speaks again: the "cmd 92 1" from start-up lies in front of this place
    // and cannot pass for the resend.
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
    // Each of these signals kills a process by default, so status 0 shows that the station handled
    // it and ended by itself.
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
    // Pumps the second station directly, because the fixture's runUntil knows only the first.
    EXPECT_TRUE(second->pump(kLimit, [&] {
        return second->err().find("another station runs in") != std::string::npos;
    })) << second->err();
    const int before = accepted();
    // Asks for at least two new frames: with 3 before, 5 are needed. A single one might have been
    // on its way already.
    EXPECT_TRUE(runUntil(kLimit, [&] { return accepted() > before + 1; })) << station->err();
    EXPECT_TRUE(station->running());
    second.reset();
    // The lock dies with its process: a station started after the first ended takes the folder.
    station->signal(SIGTERM);
    EXPECT_EQ(station->waitForExit(kLimit), 0);
    // The old station has been waited for, so replacing it here is in order, and accepted() counts
    // only frames of the new one.
    startStation();
    EXPECT_TRUE(runUntil(kLimit, [&] { return accepted() >= 1; })) << station->err();
}
