// The journal frame of the settings tab: retention caption, the re-creation time edits
// (key filter, validation, focus rules) and "Ввод" with its colours and release timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/event_journal.h"
#include "core/journal/journal_settings.h"
#include "core/timing/timer_table.h"
#include "fake_journal_file_system.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

class JournalFrame : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    bool timersMade = (scheduler.createStationTimers(), true);
    FakeJournalFileSystem files;
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
    // The button release timer, held as the station holds it: its tick restores every
    // button of the tab, this one among them.
    TimerHandle release = scheduler.claim(StationTimer::ButtonRelease, [this] {
        release->stop();
        frame.restoreButtonColour();
    });
    JournalSettings frame{journal, [this] { release->start(); }};
};

TEST_F(JournalFrame, RetentionCaptionFollowsTheTrackBarAndDeletesNothing)
{
    files.directories.insert("/station/Logs Recording");
    files.files["/station/Logs Recording/old.log"] = {"x", LocalDateTime{2023, 12, 9, 0, 0, 0, 0}, false, false};
    journal.setRetentionReference(LocalDateTime{2023, 12, 11, 12, 0, 0, 0});
    EXPECT_EQ(frame.view().retentionCaption.get(), "Время хранения записей журнала, в днях = 30");

    frame.setRetentionDays(1);
    EXPECT_EQ(frame.view().retentionCaption.get(), "Время хранения записей журнала, в днях = 1");
    EXPECT_EQ(frame.view().retentionDaysPosition.get(), 1);
    EXPECT_EQ(files.files.size(), 1u); // nothing until the next clean-up
    journal.cleanUp();                 // the next activation
    EXPECT_TRUE(files.files.empty());

    frame.setRetentionDays(250); // a stored value beyond the bar
    EXPECT_EQ(frame.view().retentionDaysPosition.get(), 90);
    EXPECT_EQ(journal.retentionDays(), 90);
}

TEST_F(JournalFrame, KeyFilterTakesDigitsAndBackspace)
{
    for (char32_t key : {U'0', U'5', U'9', char32_t{8}})
        EXPECT_TRUE(JournalSettings::acceptsKey(key)) << static_cast<int>(key);
    for (char32_t key : {U'a', U'-', U' ', U'.', U'٣', char32_t{13}, char32_t{22}, char32_t{127}})
        EXPECT_FALSE(JournalSettings::acceptsKey(key)) << static_cast<int>(key);
}

TEST_F(JournalFrame, TimeEdits)
{
    // Steps: "h=<text>" / "m=<text>" a text change, "h." / "m." the focus leaving.
    struct Case {
        std::vector<std::string> steps;
        const char* hour;
        const char* minute;
    };
    const Case cases[] = {
        {{"h=2", "h=25"}, "2", "00"},
        {{"m=7", "m."}, "00", "07"},
        {{"h=1", "h="}, "00", "00"}, // deleting everything gives "00" at once
        {{"h="}, "00", "00"},        // also before anything was accepted
        {{"h=23", "m=59"}, "23", "59"},
        {{"h=2", "h=24"}, "2", "00"},
        {{"m=5", "m=60"}, "00", "5"},
        {{"h=1", "h=123"}, "1", "00"}, // three characters
        {{"h=0", "h."}, "00", "00"},
        {{"h=12", "h=1x"}, "12", "00"},       // pasted text that is no number
        {{"m=4", "m.", "m=045"}, "00", "04"}, // too long after the focus rule
        {{"h=9", "h.", "h."}, "09", "00"},
    };
    for (const auto& c : cases) {
        JournalSettings edits{journal, [this] { release->start(); }};
        for (const std::string& step : c.steps) {
            const bool hour = step[0] == 'h';
            if (step[1] == '.')
                hour ? edits.hourFocusLost() : edits.minuteFocusLost();
            else
                hour ? edits.setHourText(step.substr(2)) : edits.setMinuteText(step.substr(2));
        }
        std::string all;
        for (const auto& s : c.steps)
            all += s + " ";
        EXPECT_EQ(edits.view().hourText.get(), c.hour) << all;
        EXPECT_EQ(edits.view().minuteText.get(), c.minute) << all;
    }
}

TEST_F(JournalFrame, OnlyEnterSetsTheRecreationTime)
{
    frame.setHourText("7");
    frame.setMinuteText("30");
    frame.hourFocusLost();
    EXPECT_EQ(journal.recreationTime(), (RecreationTime{0, 0}));

    frame.enterPressed();
    EXPECT_EQ(journal.recreationTime(), (RecreationTime{7, 30}));
    EXPECT_EQ(frame.view().enterButtonFace.get(), (Rgb{69, 98, 133}));

    const Timer& release = scheduler.timer(StationTimer::ButtonRelease);
    EXPECT_FALSE(release.enabled());
    frame.enterReleased();
    EXPECT_TRUE(release.enabled());
    scheduler.advance(100);
    EXPECT_EQ(frame.view().enterButtonFace.get(), (Rgb{29, 41, 56}));
    EXPECT_FALSE(release.enabled());
}

} // namespace
} // namespace darvent
