// The station binary on a named controller port whose device goes away and comes back, or is
// not there yet at start-up: the simulator's pseudo-terminal reached through a symbolic link,
// as a /dev/serial/by-id name reaches a USB adapter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace {

using e2e::Child;
using e2e::countOf;

const std::string kDown = "link: Соединение с KC-5120 не установлено!";
const std::string kUp = "link: Соединение с KC-5120 установлено.";
const std::string kSilence = "link: silence: Отсутствует обмен с системой ZB!";
const std::string kAccepted = "link: status frame accepted";

class StationPortReturn : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("darvent-e2e-port-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "work");
        m_link = m_dir / "controller-link";
    }
    void TearDown() override
    {
        station.reset();
        sim.reset();
        std::filesystem::remove_all(m_dir);
    }

    // A simulator on a fresh pseudo-terminal, the link pointed at its controller line.
    void startSimBehindLink()
    {
        e2e::SimOnPtys started = e2e::startSim();
        sim = std::move(started.child);
        ASSERT_FALSE(started.controllerPath.empty());
        std::filesystem::remove(m_link);
        std::filesystem::create_symlink(started.controllerPath, m_link);
    }
    // The simulator ends, which hangs up the station's side of its pseudo-terminal, and the
    // name goes with it, as a pulled adapter's does.
    void pullSim()
    {
        sim->closeInput();
        ASSERT_EQ(sim->waitForExit(std::chrono::seconds(10)), 0) << sim->err();
        sim.reset();
        std::filesystem::remove(m_link);
    }

    void startStation()
    {
        station = std::make_unique<Child>(
            std::vector<std::string>{DARVENT_STATION_BIN, "--workdir", (m_dir / "work").string(), "--controller-port",
                                     m_link.string(), "--trace-link"},
            std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"});
    }

    template <class Pred>
    bool runUntil(std::chrono::milliseconds limit, Pred condition)
    {
        return e2e::runUntil(limit, {station.get(), sim.get()}, condition);
    }
    int accepted() const { return countOf(station->err(), kAccepted); }
    // Status frames accepted after the given place in the station's trace.
    int acceptedAfter(std::size_t at) const { return countOf(station->err().substr(at), kAccepted); }

    static constexpr std::chrono::seconds kLimit{10};
    // What a device coming back may take to carry frames again.
    static constexpr std::chrono::seconds kBack{5};

    std::filesystem::path m_dir;
    std::filesystem::path m_link;
    std::unique_ptr<Child> sim;
    std::unique_ptr<Child> station;
};

TEST_F(StationPortReturn, DeviceThatGoesAwayAndComesBackUnderItsNameCarriesFramesAgain)
{
    startSimBehindLink();
    startStation();
    ASSERT_TRUE(runUntil(kLimit, [&] { return accepted() >= 2; })) << station->err();

    pullSim();
    ASSERT_TRUE(runUntil(kLimit, [&] { return station->err().find(kDown) != std::string::npos; })) << station->err();
    const std::size_t lost = station->err().size();

    startSimBehindLink();
    EXPECT_TRUE(runUntil(kBack, [&] { return acceptedAfter(lost) >= 1; })) << station->err().substr(lost);
    EXPECT_NE(station->err().find(kUp, lost), std::string::npos) << station->err().substr(lost);
    EXPECT_TRUE(station->running());
}

TEST_F(StationPortReturn, NamedPortThatAppearsAfterStartUpIsOpenedThen)
{
    startStation();
    // Not there: said down, and the silence caption as for a silent line.
    ASSERT_TRUE(runUntil(kLimit, [&] {
        return station->err().find(kDown) != std::string::npos && station->err().find(kSilence) != std::string::npos;
    })) << station->err();
    EXPECT_EQ(accepted(), 0);
    const std::size_t before = station->err().size();

    startSimBehindLink();
    EXPECT_TRUE(runUntil(kBack, [&] { return acceptedAfter(before) >= 1; })) << station->err().substr(before);
    EXPECT_NE(station->err().find(kUp, before), std::string::npos);
    EXPECT_TRUE(runUntil(kLimit, [&] {
        return station->err().find("link: exchange restored", before) != std::string::npos;
    })) << station->err().substr(before);
}

} // namespace
