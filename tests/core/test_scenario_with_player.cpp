// The scenario run with the real message player on a fake audio back end: the delay,
// the plays and the pauses come from the player's own timers, and no message that fails
// or is interrupted leaves a later run waiting for Busy_mp3.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/audio/message_player.h"
#include "core/protocol/command_image.h"
#include "core/scenario/scenarios.h"
#include "core/timing/timer_table.h"
#include "fake_audio_backend.h"
#include "scenario_fakes.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

// Runs the scenario engine and the real message player together on a hand-driven clock, and checks
// when messages sound and when the player stops being busy. Rig ties the two to each other: the
// engine plays through the player, and the player reads the engine's running and paused flags
// back. A test arms steps in the tables, sets status bits, starts a run and calls runFor, which
// moves timers and audio on together. What sounded is read from the fake back end's "create"
// records.
class NoFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

struct Rig {
    Rig()
    {
        // Claiming a station timer that does not exist yet throws, so the timers come before the
        // objects that use them.
        scheduler.createStationTimers();
        player = std::make_unique<MessagePlayer>(PlayerEnvironment{
            scheduler, audio, dialogs, files, [this](const std::string& p) { return existing.count(p) > 0; },
            [](const std::string&) {}});
        std::string error;
        player->initOutput(error);
        scenarios = std::make_unique<Scenarios>(scheduler, inputs, *player, journal.events, image);
        // The lambda dereferences scenarios, which is null until the line above, and the scenarios
        // in turn need the player at construction.
        player->setRunFlagsSource([this] {
            return ScenarioRunFlags{scenarios->engine().running(), scenarios->engine().paused()};
        });
        for (int i = 1; i <= 4; ++i) {
            const std::string path = "/msg/m" + std::to_string(i) + ".mp3";
            existing.insert(path);
            audio.lengthsMs[path] = 3000;
            player->appendPlaylistEntry(path);
        }
        // No message selectors are attached to this player, so the tables are told the playlist's
        // length by hand.
        scenarios->tables().setMessageCount(4);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Steps of 10 ms let an end of play be delivered before the next step's timers run. Other
    // times round up: 15 runs 20 ms.
    void runFor(std::int64_t ms)
    {
        for (std::int64_t t = 0; t < ms; t += 10) {
            scheduler.advance(10);
            audio.poll();
            audio.deliverEnds();
        }
    }
    int creates(const std::string& path) const { return audio.count("create " + path); }

    ManualScheduler scheduler;
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    ScriptedDialogs dialogs;
    NoFiles files;
    std::set<std::string> existing;
    std::unique_ptr<MessagePlayer> player;
    FakeScenarioInputs inputs;
    JournalRig journal;
    CommandImage image;
    std::unique_ptr<Scenarios> scenarios;
};

TEST(ScenarioWithPlayer, ContactThreePlaysItsMessageTwiceAndMovesOn)
{
    Rig rig;
    auto& step = rig.scenarios->tables().table(Source::DK).group(3).step(2);
    rig.scenarios->tables().table(Source::DK).group(3).enabled.set(true);
    step.armed.set(true);
    // Messages count from 0, so 3 is the fourth entry, m4.mp3; repeat index 1 means two plays.
    step.message.set(3);
    step.repeatIndex.set(1);
    rig.inputs.status[kStatusDk] = 0x04;
    auto& engine = rig.scenarios->engine();
    engine.selectSource(1);
    engine.startStopPressed();
    rig.runFor(2490); // the step ran at 500 ms; the delay of 2 s is not over
    EXPECT_EQ(rig.creates("/msg/m4.mp3"), 0);
    EXPECT_TRUE(rig.player->busy());
    rig.runFor(20);
    EXPECT_EQ(rig.creates("/msg/m4.mp3"), 1);
    rig.runFor(4000); // 3 s play, 1 s pause
    EXPECT_EQ(rig.creates("/msg/m4.mp3"), 2);
    EXPECT_EQ(engine.cursor(), (StepCursor{3, 2}));
    rig.runFor(3040); // the second play ends at 9.5 s; the next tick moves on
    EXPECT_FALSE(rig.player->busy());
    EXPECT_EQ(engine.cursor(), (StepCursor{3, 3}));
}

TEST(ScenarioWithPlayer, NoFailedOrInterruptedMessageLeavesALaterRunStuck)
{
    enum class Way { MissingFile, StopDuringDelay, PauseDuringPauseTimer };
    for (Way way : {Way::MissingFile, Way::StopDuringDelay, Way::PauseDuringPauseTimer}) {
        SCOPED_TRACE(static_cast<int>(way));
        Rig rig;
        auto& dk = rig.scenarios->tables().table(Source::DK);
        dk.group(3).enabled.set(true);
        dk.group(3).step(2).armed.set(true);
        dk.group(3).step(2).message.set(3);
        dk.group(3).step(2).repeatIndex.set(1);
        dk.group(5).enabled.set(true);
        dk.group(5).step(1).armed.set(true);
        dk.group(5).step(1).message.set(0);
        // 0x14 sets bits 2 and 4, so groups 3 and 5 are both called; a player left busy by group 3
        // would keep group 5 silent.
        rig.inputs.status[kStatusDk] = 0x14;
        if (way == Way::MissingFile)
            rig.existing.erase("/msg/m4.mp3");
        auto& engine = rig.scenarios->engine();
        engine.selectSource(1);
        engine.startStopPressed();
        switch (way) {
        case Way::MissingFile:
            rig.runFor(2600);
            EXPECT_EQ(rig.dialogs.shown.size(), 1u);
            EXPECT_FALSE(rig.player->busy());
            break;
        case Way::StopDuringDelay:
            rig.runFor(1000);
            engine.startStopPressed();
            EXPECT_FALSE(rig.player->busy());
            engine.startStopPressed();
            break;
        case Way::PauseDuringPauseTimer:
            rig.runFor(6000); // the first play ended at 5.5 s; the pause lasts until 6.5 s
            ASSERT_TRUE(rig.scheduler.timer(StationTimer::MessagePause).enabled());
            engine.pausePressed();
            EXPECT_FALSE(rig.player->busy());
            // These 3 s pass the 6.5 s mark, where the second play would have started without the
            // pause.
            rig.runFor(3000);
            EXPECT_EQ(rig.creates("/msg/m4.mp3"), 1); // nothing sounds during the pause
            engine.pausePressed();
            break;
        }
        // Group 3 needs about 9.5 s from a start and group 5's message another 2 s of delay, so 15
        // s is enough even after a restart.
        rig.runFor(15000);
        EXPECT_GE(rig.creates("/msg/m1.mp3"), 1) << "group 5's message never played";
    }
}

} // namespace
} // namespace darvent
