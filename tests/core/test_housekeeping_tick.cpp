// The housekeeping tick: entries 92 and 91, view trimming, re-creation, the diagnostic
// captions and the settings-changed indicator, every 100 ms once Timer_tmp runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/calendar.h"
#include "core/journal/event_journal.h"
#include "core/station/housekeeping_tick.h"
#include "core/journal/scenario_journal.h"
#include "support/link_rig.h"
#include "fake_journal_file_system.h"
#include "support/station_fakes.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

// Inputs of entries 91 and 92; records what the view held when they were read.
class ScriptedInputs : public HousekeepingInputSource {
public:
    HousekeepingInputs inputs;
    // Must be set before the first tick, because reading the inputs dereferences it.
    const EventJournal* journal = nullptr;
    // Mutable because the reading method that appends to it is const.
    mutable std::vector<std::size_t> viewSizeWhenRead;
    HousekeepingInputs housekeepingInputs() const override
    {
        viewSizeWhenRead.push_back(journal->view().lines().size());
        return inputs;
    }
};

// Records the caption of Label667 at each update, to show the captions come first.
class RecordingIndicator : public SettingsChangedIndicator {
public:
    const DiagnosticCaptions* captions = nullptr;
    std::vector<std::string> broadcastWhenUpdated;
    void updateSettingsIndicator() override { broadcastWhenUpdated.push_back(captions->broadcastText.get()); }
};

class HousekeepingTimer : public ::testing::Test {
protected:
    HousekeepingTimer()
    {
        clock.time = LocalDateTime{2023, 12, 11, 23, 59, 59, 0};
        journal.open();
        inputs.journal = &journal;
        // Set here and not in an initializer, since housekeeping is constructed after the
        // indicator it refers to.
        indicator.captions = &housekeeping.captions();
        // These two timers share the scheduler that run() advances; stopped, they do not fire in
        // between.
        TimerProbe{rig.scheduler}.timer(StationTimer::Heartbeat).stop();
        TimerProbe{rig.scheduler}.timer(StationTimer::ReceivePoll).stop();
    }

    // Runs Timer_tmp for ms of virtual time with the clock moving along.
    void run(int ms)
    {
        // The clock moves before the scheduler, so a tick at the end of a step reads the time of
        // that step. A duration that is no multiple of 100 is rounded up: 250 gives three steps.
        for (int t = 0; t < ms; t += 100) {
            clock.time = calendar::addMilliseconds(clock.time, 100);
            rig.scheduler.advance(100);
        }
    }

    LinkRig rig;
    FakeJournalFileSystem files;
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
    ScriptedInputs inputs;
    RecordingIndicator indicator;
    // Declared last because it is built from the members above; it is also destroyed first, while
    // they still exist.
    HousekeepingTick housekeeping{rig.scheduler, rig.link->exchange(), rig.link->image(), journal, inputs, indicator};
};

TEST_F(HousekeepingTimer, RunsEveryHundredMillisecondsOnceEnabled)
{
    run(500);
    EXPECT_TRUE(indicator.broadcastWhenUpdated.empty()); // not before the first activation
    TimerProbe{rig.scheduler}.timer(StationTimer::Housekeeping).start();
    run(1000);
    // 1000 ms at one tick per 100 ms gives ten, and each tick reads the inputs once and updates
    // the indicator once.
    EXPECT_EQ(indicator.broadcastWhenUpdated.size(), 10u);
    EXPECT_EQ(inputs.viewSizeWhenRead.size(), 10u);
}

TEST_F(HousekeepingTimer, ComputesEntries92And91FromTheInputs)
{
    inputs.inputs.modbusAnyInputEnabled = true;
    inputs.inputs.modbusAnswering = true;
    inputs.inputs.modbusInputByte = 0x04;
    housekeeping.tick();
    EXPECT_EQ(rig.link->image().value(image_index::kContactGroups), 1); // no controller group active
    EXPECT_EQ(rig.link->image().value(image_index::kModbusState), 3);   // answering and active
    // Only the answering flag changes: it contributes 1 and the active input 2, so the entry falls
    // from 3 to 2.
    inputs.inputs.modbusAnswering = false;
    housekeeping.tick();
    EXPECT_EQ(rig.link->image().value(image_index::kModbusState), 2);
}

TEST_F(HousekeepingTimer, DiagnosticCaptionsShowTheImageBeforeTheIndicatorUpdates)
{
    // Before the first tick the caption holds its initial text, without a number and with one
    // space less than the text a tick writes.
    EXPECT_EQ(housekeeping.captions().sourceAddressText.get(), "AddrOpov  =");
    CommandImage& image = rig.link->image();
    image.write(image_index::kBlockChoice, 1);
    // The caption shows the mask in decimal: 0x85 is 128 + 4 + 1 = 133.
    image.write(image_index::kAlertGroupMask, 0x85);
    image.write(image_index::kSourceAddress, 3);
    image.write(image_index::kBroadcast, 1);
    housekeeping.tick();
    EXPECT_EQ(housekeeping.captions().blockChoiceText.get(), "ChoiceBlok = 1");
    EXPECT_EQ(housekeeping.captions().alertGroupMaskText.get(), "SetPage 0  = 133");
    EXPECT_EQ(housekeeping.captions().sourceAddressText.get(), "AddrOpov   = 3");
    EXPECT_EQ(housekeeping.captions().broadcastText.get(), "Broadcast  = 1");
    // An indicator updated ahead of the captions would have recorded the initial text here.
    EXPECT_EQ(indicator.broadcastWhenUpdated, std::vector<std::string>{"Broadcast  = 1"});
}

TEST_F(HousekeepingTimer, TrimsTheViewAfterReadingTheInputsAndRecreatesAtMidnight)
{
    ScenarioJournal words(journal);
    // One line more than the 100 that trimming keeps, so a single tick shows whether it trims.
    for (int i = 0; i < 101; ++i)
        words.runStarted();
    journal.setRecreationTime(RecreationTime{0, 0});
    TimerProbe{rig.scheduler}.timer(StationTimer::Housekeeping).start();
    run(2000); // 23:59:59.1 ... 00:00:01.0
    // The first tick still reads 101 lines, which proves that the inputs are read before the view
    // is trimmed.
    EXPECT_EQ(inputs.viewSizeWhenRead.front(), 101u);
    EXPECT_EQ(journal.view().lines().size(), 100u);
    // One file comes from open() in the fixture and one from midnight. Eleven ticks fall between
    // 00:00:00.0 and 00:00:01.0, yet they create just one file.
    EXPECT_EQ(files.creates, 2);
    // The file opened at 23:59:59 is closed by then, and the new name carries the date after
    // midnight.
    EXPECT_EQ(files.openFiles(),
              std::vector<std::string>{"/station/Logs Recording/журнал от 12-12-2023 создан в 0-00-00.log"});
}

} // namespace
} // namespace darvent
