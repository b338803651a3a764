// Settings load and save as a job on the scheduler: the order of keys and hooks, what a
// load applies and where it stops, what a save keeps of the file it writes into, its
// failures, the paced progress and the lock against a second job.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <unistd.h>
#include <iterator>
#include <sys/stat.h>

#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/config/settings_job.h"
#include "core/timing/timer_table.h"
#include "settings_fakes.h"
#include "small_disk.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

// A name in the in-memory storage, so nothing on disk is touched. The same path appears in the
// expected messages.
const std::string kFile = "/station/Config.ini";

// Puts the job between fakes: virtual time, recorded dialogs, files in a map and a model that logs
// what is applied to it. A test binds the model to the registry, runs a job and then looks at the
// model, the dialogs and the stored file.
class SettingsJobTest : public ::testing::Test {
protected:
    SettingsJobTest()
    {
        scheduler.createStationTimers();
        // The timers exist from here on, but the heartbeat would tick through the virtual time of
        // each run, so it is stopped.
        TimerProbe{scheduler}.timer(StationTimer::Heartbeat).stop();
    }

    // The job is made at first use and then kept for the whole test. Several tests depend on that:
    // what a load leaves behind in the job decides how a later save treats the same file.
    SettingsJob& job()
    {
        // The file check looks into the model each time it is called, so a test may change
        // existingFiles between two runs of the same job.
        if (!m_job)
            m_job = std::make_unique<SettingsJob>(
                SettingsJobEnvironment{scheduler, dialogs, storage, clock, RegionalFormats::russian(),
                                       [this](const std::string& p) { return model.existingFiles.count(p) != 0; }},
                registry);
        return *m_job;
    }

    // Runs a job to its end in virtual time; false when it did not end within a minute.
    bool run(SettingsJob::Kind kind, const std::string& path, bool* outcome = nullptr)
    {
        bool ok = false;
        bool ended = false;
        // The callback is the one sign that the job has ended; its argument says whether it
        // succeeded. Two variables are needed because a job that failed has ended as well.
        job().start(kind, path, [&](bool r) {
            ok = r;
            ended = true;
        });
        // 600 steps of 100 ms make the minute. The loop stops as soon as the callback has come, so
        // a short job does not move the clock further than needed.
        for (int i = 0; i < 600 && !ended; ++i)
            scheduler.advance(100);
        if (outcome)
            *outcome = ok;
        return ended;
    }

    // Failure boxes only. Notices about missing audio files carry no icon and those about kept
    // copies the information icon, so tests ask for these separately.
    std::vector<std::string> errors() const { return dialogs.texts(DialogIcon::Error); }

    ManualScheduler scheduler;
    FileDialogs dialogs;
    MemoryIniStorage storage;
    FakeClock clock;
    SettingsRegistry registry;
    SettingsModel model;
    // Declared last and therefore destroyed first, while the scheduler, the storage and the
    // registry it was given still exist.
    std::unique_ptr<SettingsJob> m_job;
};

// The keys of the hand-made fixture, the only ones bound: the rest of the layout is not
// wired, so the load reads just these.
bool inFixture(const SettingKey& k)
{
    // Includes Name_ZB7, which the file lacks, and "Form caption", which it has but a load does
    // not apply. So a default and a key that is not read are covered along with the plain values.
    static const std::set<std::string> keys = {"SetTimeDelLogs",
                                               "SetTimeReCreateLogs_ch",
                                               "SetTimeReCreateLogs_min",
                                               "trackbar1.position",
                                               "Set_N_Rele_step1",
                                               "Set_N_Rele_step2",
                                               "Set_N_Rele_step3",
                                               "Name_ZB1",
                                               "Name_ZB2",
                                               "Name_ZB3",
                                               "Name_ZB7",
                                               "Name_VL1",
                                               "Control_ZB1",
                                               "Control_ZB2",
                                               "Control_ZB3",
                                               "SetPauseMessage",
                                               "ScriptEdit_adr_ModBus",
                                               "ScriptSetBaudeRate",
                                               "DriveZB1",
                                               "DriveZB98",
                                               "DriveZB100",
                                               "Form caption"};
    // The match is by key name alone; the section plays no part.
    return keys.count(k.key) != 0;
}

TEST_F(SettingsJobTest, FixtureLoadsAsTheRulesSay)
{
    storage.files[kFile] = readBytes(fixturePath("station_fixture.ini"));
    model.bindTo(registry, inFixture);
    // Just the second entry of the playlist exists, so the load meets a missing file first and has
    // to go on to a present one.
    model.existingFiles = {"/srv/messages/evacuation.mp3"};
    // The file has a caption of its own. A value set beforehand shows whether the load overwrites
    // it.
    model.texts["Form caption"] = "kept";
    bool ok = false;
    ASSERT_TRUE(run(SettingsJob::Kind::Load, kFile, &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(errors().empty());

    EXPECT_EQ(model.numbers["SetTimeDelLogs"], 45);
    // This key is kept as text, so the leading zero stays; a number would have lost it.
    EXPECT_EQ(model.texts["SetTimeReCreateLogs_ch"], "07");
    EXPECT_EQ(model.numbers["trackbar1.position"], 12);
    EXPECT_EQ(model.texts["Set_N_Rele_step1"], "11");
    EXPECT_EQ(model.texts["Set_N_Rele_step2"], "2"); // its own default: the key's number
    EXPECT_EQ(model.texts["Set_N_Rele_step3"], "13");
    EXPECT_EQ(model.texts["Name_ZB1"], "Вестибюль");
    EXPECT_EQ(model.texts["Name_ZB2"], "  Зал 2  ");
    EXPECT_EQ(model.texts["Name_ZB3"], "Склад");
    // An absent name does not stop the load: the default text becomes the name that is shown. An
    // absent flag or number can stop it, as the cases further down show.
    EXPECT_EQ(model.texts["Name_ZB7"], "Ошибка чтения");
    EXPECT_EQ(model.texts["Name_VL1"], "Пост охраны");
    EXPECT_TRUE(model.flags["Control_ZB1"]);
    EXPECT_TRUE(model.flags["Control_ZB2"]);
    EXPECT_FALSE(model.flags["Control_ZB3"]);
    EXPECT_EQ(model.numbers["SetPauseMessage"], 4);
    EXPECT_EQ(model.texts["ScriptEdit_adr_ModBus"], "05");
    EXPECT_EQ(model.numbers["ScriptSetBaudeRate"], 1); // its own default
    EXPECT_EQ(model.numbers["DriveZB1"], 255);
    // The load applies the stored 17 although a save writes 0 for this key, so the two directions
    // are not alike here.
    EXPECT_EQ(model.numbers["DriveZB98"], 17);
    EXPECT_EQ(model.numbers["DriveZB100"], 3);
    EXPECT_EQ(model.texts["Form caption"], "kept"); // written, never read
    // The Windows path is missing here and shows its own name; it keeps its place, marked.
    EXPECT_EQ(dialogs.texts(DialogIcon::None), std::vector<std::string>{"Файл \"Пожар.mp3\" отсутствует!"});
    EXPECT_EQ(model.playlist, (std::vector<std::string>{"C:\\Messages\\Пожар.mp3", "/srv/messages/evacuation.mp3"}));
    EXPECT_NE(std::find(model.log.begin(), model.log.end(), "add missing:C:\\Messages\\Пожар.mp3"), model.log.end());
    // A load that went through hides the gauge. It stays visible after a failure.
    EXPECT_FALSE(job().progress().visible.get());
}

TEST_F(SettingsJobTest, LoadRunsInTheFileOrderWithItsHooks)
{
    model.bindTo(registry);
    model.fillVaried(3);
    model.playlist = {"/m/a.mp3", "/m/b.mp3"};
    model.existingFiles = {"/m/a.mp3", "/m/b.mp3"};
    // The save makes a complete file first, since a load stops at an absent key that has no
    // lenient rule and would not reach the later milestones.
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    // Drops what was logged so far, so the positions below belong to the load alone.
    model.log.clear();
    ASSERT_TRUE(run(SettingsJob::Kind::Load, kFile));
    const auto& log = model.log;
    // An entry that is missing gets the size of the log as its position. It then lies behind its
    // successor and fails the comparison below, so no separate check for presence is needed.
    const auto at = [&](const std::string& what) { return std::find(log.begin(), log.end(), what) - log.begin(); };
    // "time:3:13" stands after both halves because it needs the two of them. The scenario keys
    // come table by table: the plain ones up to ScriptN_Message8_4, then those ending in _KC, then
    // _MB. A save mixes the three per scenario, so the order of the file cannot serve as the order
    // of the load.
    const std::vector<std::string> milestones = {"SetTimeDelLogs",
                                                 "SetTimeReCreateLogs_ch",
                                                 "SetTimeReCreateLogs_min",
                                                 "time:3:13",
                                                 "trackbar1.position",
                                                 "hook:0",
                                                 "Device",
                                                 "Set_N_Rele_step1",
                                                 "Name_ZB1",
                                                 "Name_VL9",
                                                 "Control_ZB1",
                                                 "Control_VL9",
                                                 "clear",
                                                 "add:/m/a.mp3",
                                                 "add:/m/b.mp3",
                                                 "first",
                                                 "SetPauseMessage",
                                                 "SetDelayPlay",
                                                 "ScriptSetBaudeRate",
                                                 "ScriptEdit_adr_ModBus",
                                                 "ScriptSourceOpov",
                                                 "ScriptSetPriorityScenaryi",
                                                 "hook:1",
                                                 "ScriptN_Message1_1",
                                                 "ScriptN_Message8_4",
                                                 "ScriptN_Message1_1_KC",
                                                 "ScriptN_Message16_4_KC",
                                                 "ScriptN_Message1_1_MB",
                                                 "ScriptInGroup1",
                                                 "ScriptStep1_1",
                                                 "ScriptCountPovt1_1",
                                                 "ScriptOut_group1_1_1",
                                                 "ScriptOut_group8_4_8",
                                                 "ScriptOut_group1_1_1_KC",
                                                 "ScriptOut_group8_4_8_MB",
                                                 "DriveZB1",
                                                 "DriveZB101",
                                                 "hook:2",
                                                 "hook:3",
                                                 "hook:4",
                                                 "block:1",
                                                 "block:64",
                                                 "TransparentForm2"};
    // Compares neighbours, which is enough to fix the order of the whole chain. Other entries may
    // lie between two milestones.
    for (std::size_t i = 0; i + 1 < milestones.size(); ++i)
        EXPECT_LT(at(milestones[i]), at(milestones[i + 1])) << milestones[i] << " before " << milestones[i + 1];
    // The last milestone has no successor to fail against, so its place at the very end of the log
    // is checked by itself.
    EXPECT_EQ(at(milestones.back()), static_cast<std::ptrdiff_t>(log.size()) - 1);
    // Written-only keys are never applied.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Form caption"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "TransparentForm1"), 0);
}

TEST_F(SettingsJobTest, RoundTripReproducesEveryValueButTheAlertGroupMask)
{
    model.bindTo(registry);
    model.fillVaried(7);
    model.playlist = {"/m/Пожар.mp3", "/m/evac uation.mp3", "/m/третий.mp3"};
    // The set of existing files is built from the playlist, so the load finds every entry and
    // shows no notice.
    model.existingFiles = {model.playlist.begin(), model.playlist.end()};
    // Copied before the save, as the reference for the comparison. A save that altered the model
    // would therefore be noticed too.
    const SettingsModel saved = model;
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));

    // A second model with its own registry starts without the saved values, so what it holds
    // afterwards can only come from the file.
    SettingsModel loaded;
    loaded.existingFiles = model.existingFiles;
    SettingsRegistry second;
    loaded.bindTo(second);
    SettingsJob reader({scheduler, dialogs, storage, clock, RegionalFormats::russian(),
                        [&](const std::string& p) { return loaded.existingFiles.count(p) != 0; }},
                       second);
    // Unpaced, the job runs from beginning to end inside start(). The callback has been called
    // when start() returns, and the clock need not be advanced.
    reader.setPaced(false);
    bool ok = false;
    ASSERT_TRUE(reader.start(SettingsJob::Kind::Load, kFile, [&](bool r) { ok = r; }));
    ASSERT_TRUE(ok) << (errors().empty() ? "" : errors().front());

    int compared = 0;
    for (const auto& k : settingKeys()) {
        // Leaves out what a load does not give back as a value: keys that are not read, the count,
        // which shows in the playlist, and the time and date, which a save takes from the clock.
        if (k.rule == DefaultRule::NotRead || k.key == "Count" || k.section == sections::kTime ||
            k.section == sections::kDate)
            continue;
        ++compared;
        switch (k.kind) {
        case SettingKind::Number: {
            // DriveZB98 is saved as 0 whatever the model held. For the others at() throws if the
            // saved model lacks the key, so a key that was not filled fails the test and is not
            // compared as zero with zero.
            const int expected = k.key == "DriveZB98" ? 0 : saved.numbers.at(k.key);
            EXPECT_EQ(loaded.numbers[k.key], expected) << k.key;
            break;
        }
        case SettingKind::Flag:
            EXPECT_EQ(loaded.flags[k.key], saved.flags.at(k.key)) << k.key;
            break;
        case SettingKind::Text:
            EXPECT_EQ(loaded.texts[k.key], saved.texts.at(k.key)) << k.key;
            break;
        }
    }
    // The count guards the loop itself: a skip condition that grew too wide would otherwise leave
    // fewer comparisons and a test that still passes.
    EXPECT_EQ(compared, 1712 - 5); // all but caption, main window opacity, count, time, date
    EXPECT_EQ(loaded.playlist, saved.playlist);

    // The file holds exactly the layout's keys plus one per playlist entry.
    const auto doc = IniDocument::parse(storage.files[kFile]);
    // Counts across the sections the file really has, so a key written under a wrong or additional
    // section also changes the sum.
    std::size_t keysInFile = 0;
    for (const auto& section : doc.sectionNames())
        keysInFile += doc.keyNames(section).size();
    EXPECT_EQ(keysInFile, 1712u + 3u);
}

TEST_F(SettingsJobTest, FreshFileHoldsTheSectionsAndKeysInWriteOrder)
{
    model.bindTo(registry);
    model.fillVaried(1);
    model.playlist = {"/m/a.mp3"};
    // No file exists under this path yet, so nothing is written in place and the file shows the
    // pure order of writing.
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    const auto doc = IniDocument::parse(storage.files[kFile]);
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Form info",
                                                            "TimeDelLogs",
                                                            "Set_N_Rele_ModBus",
                                                            "NameDevice",
                                                            "TimeReCreateLogs",
                                                            "Control",
                                                            "Volue",
                                                            "PauseMessage",
                                                            "DelayPlay",
                                                            "TransparentForm",
                                                            "ItemsCount",
                                                            "PlayList",
                                                            "DriveZB",
                                                            "ScriptEdit_adr_ModBus",
                                                            "ScriptSetBaudeRate",
                                                            "ScriptSourceOpov",
                                                            "ScriptSetPriorityScenaryi",
                                                            "ScriptInGroup",
                                                            "ScriptStep",
                                                            "ScriptN_Message",
                                                            "ScriptCountPovt",
                                                            "ScriptOut_group",
                                                            "SoundOutput",
                                                            "Time",
                                                            "Date"}));
    // Each of scenarios 1 to 8 takes twelve places: four plain steps, four _KC and four _MB, so
    // scenario 2 begins at index 12. From 8 * 12 = 96 on come scenarios 9 to 16 with four _KC
    // steps each, and 96 + 32 gives 128.
    const auto steps = doc.keyNames("ScriptStep");
    ASSERT_EQ(steps.size(), 128u);
    EXPECT_EQ(steps[0], "ScriptStep1_1");
    EXPECT_EQ(steps[4], "ScriptStep1_1_KC");
    EXPECT_EQ(steps[8], "ScriptStep1_1_MB");
    EXPECT_EQ(steps[12], "ScriptStep2_1");
    EXPECT_EQ(steps[96], "ScriptStep9_1_KC");
    // Here the three kinds follow one another as blocks: 8 plain keys, 16 with _KC from index 8,
    // and those with _MB from index 24.
    const auto groups = doc.keyNames("ScriptInGroup");
    EXPECT_EQ(groups[8], "ScriptInGroup1_KC");
    EXPECT_EQ(groups[24], "ScriptInGroup1_MB");
    // Each step has eight outputs of each kind, 24 keys, so step 2 begins at index 24. Four steps
    // make 96 keys per scenario and eight scenarios 768. The remaining 8 * 4 * 8 = 256 keys are
    // the _KC ones of scenarios 9 to 16, which gives 1024.
    const auto outs = doc.keyNames("ScriptOut_group");
    ASSERT_EQ(outs.size(), 1024u);
    EXPECT_EQ(outs[8], "ScriptOut_group1_1_1_KC");
    EXPECT_EQ(outs[16], "ScriptOut_group1_1_1_MB");
    EXPECT_EQ(outs[24], "ScriptOut_group1_2_1");
    EXPECT_EQ(outs[768], "ScriptOut_group9_1_1_KC");
    EXPECT_EQ(doc.value("DriveZB", "DriveZB98"), "0");
    EXPECT_EQ(doc.value("Time", "Write time"), "9:05:07");
    EXPECT_EQ(doc.value("Date", "Write date"), "13.12.2026");
    EXPECT_EQ(doc.value("ItemsCount", "Count"), "1");
    const std::string& bytes = storage.files[kFile];
    // The first LF must directly follow the first CR. If the file had bare LF ends, the right side
    // would wrap around to 0 and the comparison would fail.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1); // CR LF line ends
}

TEST_F(SettingsJobTest, SaveIntoTheFixtureKeepsWhatTheStationDoesNotWrite)
{
    const std::string original = readBytes(fixturePath("station_fixture.ini"));
    storage.files[kFile] = original;
    model.bindTo(registry);
    model.fillVaried(2);
    model.playlist = {"/m/one.mp3"};
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    const std::string& bytes = storage.files[kFile];
    const auto doc = IniDocument::parse(bytes);

    // A section the station does not know survives line for line, and so does the head.
    const std::string notes =
        cp1251::fromUtf8("[Operator notes]\r\nСмена=Иванов И.И.\r\nТелефон=\"+7 (495) 000-00-00\"\r\n");
    // Searched in the raw bytes and not through the parser, since the parser would hide a change
    // of quotes, blanks or order.
    EXPECT_NE(bytes.find(notes), std::string::npos);
    // rfind with position 0 can match only at the very start, so this means "begins with" and does
    // not search the rest of the file.
    EXPECT_EQ(bytes.rfind(cp1251::fromUtf8("; Настройки станции"), 0), 0u);
    // Extra keys of sections that are never erased stay; the station's keys there change.
    EXPECT_EQ(doc.value("Form info", "Form left"), "120");
    // The station writes trackbar1 in this section and has no trackbar2. Such a neighbour stays
    // because the section is updated key by key and not erased.
    EXPECT_EQ(doc.value("Volue", "trackbar2.position"), "3");
    EXPECT_EQ(doc.value("ItemsCount", "Source"), "прежняя станция");
    EXPECT_EQ(doc.value("Time", "Zone"), "MSK");
    EXPECT_EQ(doc.value("Volue", "trackbar1.position"), std::to_string(model.numbers["trackbar1.position"]));
    EXPECT_EQ(doc.value("ItemsCount", "Count"), "1");
    // Erased sections lose what the station does not write, duplicates included.
    EXPECT_EQ(doc.value("NameDevice", "Comment"), std::nullopt);
    // The fixture counts this name twice. The section is erased before it is written, so no old
    // duplicate can remain.
    EXPECT_EQ(doc.value("NameDevice", "Name_ZB1"), model.texts["Name_ZB1"]);
    // The model now has one entry where the fixture had two. Without erasing the section the
    // second file would stay behind.
    EXPECT_EQ(doc.value("PlayList", "file2"), std::nullopt);
    EXPECT_EQ(doc.value("DriveZB", "DriveZB98"), "0");
    EXPECT_EQ(doc.value("Date", "Write date"), "13.12.2026");

    // Saving again gives the same file: the layout settles after one save.
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    EXPECT_EQ(storage.files[kFile], bytes);
}

TEST_F(SettingsJobTest, KeysNobodyBindsKeepTheirStoredValues)
{
    storage.files[kFile] = readBytes(fixturePath("station_fixture.ini"));
    // Only the journal is wired: device names, the command image and the playlist are not.
    registry.bindNumber("SetTimeDelLogs", [] { return 60; });
    // The sections for names, commands and the playlist are among those a save rewrites. What
    // nobody supplies must be taken over from the old file, or saving from a partly wired station
    // would wipe it.
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    const auto doc = IniDocument::parse(storage.files[kFile]);
    EXPECT_EQ(doc.value("TimeDelLogs", "SetTimeDelLogs"), "60");
    // The outer blanks survive too, so a value that is carried over is quoted again as needed.
    EXPECT_EQ(doc.value("NameDevice", "Name_ZB2"), "  Зал 2  ");
    EXPECT_EQ(doc.value("DriveZB", "DriveZB1"), "255");
    // The fixture stores 17 here. This key becomes 0 even when nobody binds it, so it is an
    // exception to carrying over.
    EXPECT_EQ(doc.value("DriveZB", "DriveZB98"), "0");
    EXPECT_EQ(doc.value("PlayList", "file1"), "C:\\Messages\\Пожар.mp3");
    EXPECT_EQ(doc.value("PlayList", "file2"), "/srv/messages/evacuation.mp3");
    // Stays in step with the two carried playlist entries. A count of 0 from the unbound playlist
    // would make the next load skip both.
    EXPECT_EQ(doc.value("ItemsCount", "Count"), "2");
}

TEST_F(SettingsJobTest, LoadCasesOfTheFile)
{
    // Each case: a file built from a complete one with some keys changed or removed.
    model.bindTo(registry);
    model.fillVaried(5);
    model.playlist = {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"};
    ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile));
    // A copy of the text, from which each case starts anew. The edits of one case cannot reach the
    // next.
    const std::string complete = storage.files[kFile];

    // One change to the complete file. An empty value and a removed key are different cases, so
    // the value is optional.
    struct Edit {
        const char* section;
        const char* key;
        std::optional<std::string> value; // nothing: the key is removed
    };
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        // Paths the file check reports as present during the load; other playlist entries cause a
        // notice.
        std::set<std::string> existing;
        std::vector<std::string> errors;   // failure messages, in order
        std::vector<std::string> notices;  // other messages
        std::vector<std::string> playlist; // after the load
        // Shows how far the load came. An empty string means that it stopped before it set
        // anything.
        const char* lastApplied;           // the last key the load set
    };
    // The cases fall into three kinds. A missing audio file is announced but keeps its place,
    // while an absent or empty file key is announced and adds no entry. Names, the volume and the
    // count are lenient: the load goes on, and without a readable count the playlist is empty.
    // Other flags and numbers stop it, with the keys before them already applied: Control_ZB7
    // leaves the old playlist, DriveZB50 comes after the new one is in. The bad time "25:15" is
    // noticed once both halves are set, so the minutes key is the last.
    const Case cases[] = {
        {"complete",
         {},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         {},
         {},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"second file missing",
         {},
         {"/m/1.mp3", "/m/3.mp3"},
         {},
         {"Файл \"2.mp3\" отсутствует!"},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"second file key absent",
         {{"PlayList", "file2", std::nullopt}},
         {"/m/1.mp3", "/m/3.mp3"},
         {},
         {"Файл \"Ошибка чтения\" отсутствует!"},
         {"/m/1.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"second file key empty",
         {{"PlayList", "file2", ""}},
         {"/m/1.mp3", "/m/3.mp3"},
         {},
         {"Файл \"\" отсутствует!"},
         {"/m/1.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"Count 0", {{"ItemsCount", "Count", "0"}}, {"/m/1.mp3"}, {}, {}, {}, "TransparentForm2"},
        {"Count absent", {{"ItemsCount", "Count", std::nullopt}}, {"/m/1.mp3"}, {}, {}, {}, "TransparentForm2"},
        {"Count unreadable", {{"ItemsCount", "Count", "много"}}, {"/m/1.mp3"}, {}, {}, {}, "TransparentForm2"},
        {"Name_ZB7 absent",
         {{"NameDevice", "Name_ZB7", std::nullopt}},
         {},
         {},
         {"Файл \"1.mp3\" отсутствует!", "Файл \"2.mp3\" отсутствует!", "Файл \"3.mp3\" отсутствует!"},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"Control_ZB7 absent",
         {{"Control", "Control_ZB7", std::nullopt}},
         {"/m/1.mp3"},
         {"'Ошибка чтения' is not a valid boolean value\n\nВ секции [Control] нет ключа Control_ZB7.\n\n"
          "Файл: /case.ini\nСекция [Control], ключ Control_ZB7"},
         {},
         {"/m/old.mp3"},
         "Control_ZB6"},
        {"volume unreadable",
         {{"Volue", "trackbar1.position", "громко"}},
         {},
         {},
         {"Файл \"1.mp3\" отсутствует!", "Файл \"2.mp3\" отсутствует!", "Файл \"3.mp3\" отсутствует!"},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         "TransparentForm2"},
        {"retention not a number",
         {{"TimeDelLogs", "SetTimeDelLogs", "120 дней"}},
         {},
         {"'120 дней' is not a valid integer value\n\nЗначение \"120 дней\" не является целым числом.\n\n"
          "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
         {},
         {"/m/old.mp3"},
         ""},
        {"bad re-creation time",
         {{"TimeReCreateLogs", "SetTimeReCreateLogs_ch", "25"}},
         {},
         {"'25:15' is not a valid time\n\nЧасы и минуты пересоздания журнала не образуют время суток.\n\n"
          "Файл: /case.ini\n"
          "Секция [TimeReCreateLogs], ключ SetTimeReCreateLogs_ch, SetTimeReCreateLogs_min"},
         {},
         {"/m/old.mp3"},
         "SetTimeReCreateLogs_min"},
        {"command entry not a number",
         {{"DriveZB", "DriveZB50", "0x10"}},
         {},
         {"'0x10' is not a valid integer value\n\nЗначение \"0x10\" не является целым числом.\n\n"
          "Файл: /case.ini\nСекция [DriveZB], ключ DriveZB50"},
         {"Файл \"1.mp3\" отсутствует!", "Файл \"2.mp3\" отсутствует!", "Файл \"3.mp3\" отсутствует!"},
         {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"},
         "DriveZB49"},
    };
    for (const auto& c : cases) {
        auto doc = IniDocument::parse(complete);
        for (const auto& e : c.edits) {
            if (e.value) {
                doc.write(e.section, e.key, *e.value);
            } else {
                // Remove the key by rewriting its section without it.
                const auto names = doc.keyNames(e.section);
                std::vector<std::pair<std::string, std::string>> kept;
                // The values are collected before the section is erased, as they could not be read
                // from it afterwards. Writing them back moves the section to the end of the file,
                // which does no harm: a load looks keys up by name.
                for (const auto& n : names)
                    if (n != e.key)
                        kept.emplace_back(n, *doc.value(e.section, n));
                doc.eraseSection(e.section);
                for (const auto& [n, v] : kept)
                    doc.write(e.section, n, v);
            }
        }
        storage.files["/case.ini"] = doc.serialize();
        model.log.clear();
        // An entry that none of the files contains. If it is still there after the load, the load
        // stopped before the playlist.
        model.playlist = {"/m/old.mp3"};
        model.existingFiles = c.existing;
        model.texts["SetTimeReCreateLogs_min"] = "15";
        dialogs.shown.clear();
        bool ok = true;
        ASSERT_TRUE(run(SettingsJob::Kind::Load, "/case.ini", &ok)) << c.name;
        EXPECT_EQ(ok, c.errors.empty()) << c.name;
        EXPECT_EQ(errors(), c.errors) << c.name;
        EXPECT_EQ(dialogs.texts(DialogIcon::None), c.notices) << c.name;
        EXPECT_EQ(model.playlist, c.playlist) << c.name;
        std::string last;
        // Walks the log from its end and passes over entries such as "hook:4" or "block:64", which
        // are no keys of the layout.
        for (auto it = model.log.rbegin(); it != model.log.rend(); ++it)
            if (findSettingKey(*it)) {
                last = *it;
                break;
            }
        EXPECT_EQ(last, c.lastApplied) << c.name;
        // The table has no column for single values, so the default that was shown as a name is
        // checked here for its one case.
        if (std::string(c.name) == "Name_ZB7 absent") {
            EXPECT_EQ(model.texts["Name_ZB7"], "Ошибка чтения");
        }
        // A stopped load leaves the gauge where it stopped.
        EXPECT_EQ(job().progress().visible.get(), !c.errors.empty()) << c.name;
    }
}

TEST_F(SettingsJobTest, MissingFileStopsAtOnceAndChangesNothing)
{
    model.bindTo(registry);
    // A value that the load would have to overwrite. That nothing was applied is seen from the
    // empty log below.
    model.numbers["SetTimeDelLogs"] = 30;
    bool ok = true;
    ASSERT_TRUE(run(SettingsJob::Kind::Load, "/nowhere/Config.ini", &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors(), std::vector<std::string>{"Не удалось прочитать файл настроек /nowhere/Config.ini: файл не "
                                                 "найден.\n\nНастройки станции не изменились."});
    // Neither a key nor a hook was applied: the file is read before the first change to the
    // station.
    EXPECT_TRUE(model.log.empty());
    // The gauge is already up with its first caption when the read fails, and it stays as a trace
    // of the stopped load.
    EXPECT_EQ(job().progress().caption.get(), "Загрузка PlayList");
    EXPECT_TRUE(job().progress().visible.get());
}

TEST_F(SettingsJobTest, SaveFailuresShowTheMessageAndLeaveTheOldFile)
{
    model.bindTo(registry);
    model.fillVaried(4);
    const std::string old = "[Volue]\r\ntrackbar1.position=4\r\n";
    for (int variant = 0; variant < 2; ++variant) {
        // The storage is shared by both passes, so the file and the two failure switches are set
        // back before one of them is turned on.
        storage.files[kFile] = old;
        storage.readOnly.clear();
        storage.failReplace = false;
        // The first variant refuses the file for lack of rights; the second lets the replacement
        // itself fail. The messages differ only in the reason, and in both cases the old file must
        // survive.
        if (variant == 0)
            storage.readOnly.insert(kFile);
        else
            storage.failReplace = true; // the disk fills up on the way
        dialogs.shown.clear();
        bool ok = true;
        ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile, &ok));
        EXPECT_FALSE(ok) << variant;
        EXPECT_EQ(errors(), std::vector<std::string>{variant == 0 ? "Не удалось сохранить настройки в файл "
                                                                    "/station/Config.ini: нет прав на запись."
                                                                  : "Не удалось сохранить настройки в файл "
                                                                    "/station/Config.ini: нет места на диске."})
            << variant;
        EXPECT_EQ(storage.files[kFile], old) << variant;
        // A failed save leaves the gauge standing, just as a failed load does.
        EXPECT_TRUE(job().progress().visible.get()) << variant;
    }
}

// What a failed load did not reach holds defaults: a save over that file keeps its bytes first.
TEST_F(SettingsJobTest, SaveOverAFileWhoseLoadFailedKeepsItsBytesFirst)
{
    model.bindTo(registry);
    model.fillVaried(3);
    // Saved under another name so that kFile is first written by the cases themselves.
    ASSERT_TRUE(run(SettingsJob::Kind::Save, "/complete.ini"));
    IniDocument doc = IniDocument::parse(storage.files["/complete.ini"]);
    // Taken before the two edits below, which change the same document.
    const std::string complete = doc.serialize();
    // A flag that is neither a number nor true or false stops the load in the middle, so the later
    // keys do not reach the station.
    doc.write("Control", "Control_ZB7", "может быть");
    doc.write("Чужое", "ключ", "1");
    const std::string unreadable = doc.serialize();
    const std::string older = "[old copy]\r\n";
    // Each case lists the files around the settings file before and after. The table thus also
    // rules out copies that nobody asked for.
    struct Case {
        const char* name;
        bool loadFails;
        std::map<std::string, std::string> before; // beside the file
        std::set<std::string> readOnly;
        bool saved;
        std::map<std::string, std::string> copies; // expected afterwards, besides the file
        std::vector<std::string> notices;
    };
    // A complete load needs no copy. After a failed one the old bytes go to .bak, or to .bak.2 if
    // .bak holds something else, so an earlier copy is not overwritten. If the copy cannot be
    // written the save is refused as a whole: losing the only complete bytes would be worse than
    // not saving.
    const Case cases[] = {
        {"load went through", false, {}, {}, true, {}, {}},
        {"first copy",
         true,
         {},
         {},
         true,
         {{kFile + ".bak", unreadable}},
         {"Настройки из файла Config.ini были загружены не полностью. Прежнее содержимое файла сохранено в "
          "Config.ini.bak."}},
        {"an older copy stays",
         true,
         {{kFile + ".bak", older}},
         {},
         true,
         {{kFile + ".bak", older}, {kFile + ".bak.2", unreadable}},
         {"Настройки из файла Config.ini были загружены не полностью. Прежнее содержимое файла сохранено в "
          "Config.ini.bak.2."}},
        {"the copy cannot be written", true, {}, {kFile + ".bak"}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage.files.clear();
        storage.readOnly = c.readOnly;
        storage.files[kFile] = c.loadFails ? unreadable : complete;
        // Kept as a copy, because the save below changes the entry in the map.
        const std::string stored = storage.files[kFile];
        for (const auto& [path, bytes] : c.before)
            storage.files[path] = bytes;
        dialogs.shown.clear();
        bool ok = true;
        ASSERT_TRUE(run(SettingsJob::Kind::Load, kFile, &ok));
        EXPECT_EQ(ok, !c.loadFails);
        // Removes the box of the failed load, so the notices and errors checked below come from
        // the save.
        dialogs.shown.clear();
        ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile, &ok));
        EXPECT_EQ(ok, c.saved);
        auto copies = storage.files;
        // Without the settings file itself, what remains must be exactly the expected copies with
        // their exact bytes.
        copies.erase(kFile);
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(dialogs.texts(DialogIcon::Information), c.notices);
        if (!c.saved) {
            EXPECT_EQ(storage.files[kFile], stored); // nothing replaced without its copy
            EXPECT_EQ(errors(), std::vector<std::string>{"Не удалось сохранить настройки в файл "
                                                         "/station/Config.ini.bak: нет прав на запись."});
            // The second save would be refused for the same reason, so this case ends here.
            continue;
        }
        if (c.loadFails) {
            EXPECT_NE(storage.files[kFile], stored);
        }
        // The saved file holds what the station holds: a second save makes no new copy.
        ASSERT_TRUE(run(SettingsJob::Kind::Save, kFile, &ok));
        // The first save ended the doubt about this file. If the job still held the load for
        // incomplete, it would now put its own output beside the file as a further copy.
        copies = storage.files;
        copies.erase(kFile);
        EXPECT_EQ(copies, c.copies);
    }
}

TEST_F(SettingsJobTest, SaveIntoAFullFolderLeavesTheOldFileByteForByte)
{
    // A file system of 64 KiB, small enough to be filled at once. Where it cannot be set up the
    // test is skipped, not failed.
    SmallDisk disk(64 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.whyNot() << " (SaveFailuresShowTheMessageAndLeaveTheOldFile covers the rule)";
    DiskIniStorage diskStorage;
    SettingsJob diskJob({scheduler, dialogs, diskStorage, clock, RegionalFormats::russian(), {}}, registry);
    diskJob.setPaced(false);
    model.bindTo(registry);
    model.fillVaried(4);
    const std::string path = (disk.path() / "Config.ini").string();
    const std::string old = readBytes(fixturePath("station_fixture.ini"));
    // Written before the disk is filled, or there would be no old file to protect.
    writeBytes(path, old);
    // The rest of the disk taken by another file.
    {
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes blocks of 4096 bytes until the stream reports an error, which comes when the disk
        // takes no more.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    bool ok = true;
    diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors(), std::vector<std::string>{unableToWriteMessage(path, "нет места на диске")});
    // Truncating the old file and writing into it would lose it here, because the new text has no
    // room. The old bytes may go only once the new ones are completely stored.
    EXPECT_EQ(readBytes(path), old);
    // Nothing half-written is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // A temporary file left behind would also go on taking space on a disk that is full already.
    EXPECT_EQ(names, (std::vector<std::string>{"Config.ini", "filler"}));
}

TEST_F(SettingsJobTest, ReadOnlyFileAndFolderOnDisk)
{
    TempDir dir;
    DiskIniStorage disk;
    SettingsJob diskJob({scheduler, dialogs, disk, clock, RegionalFormats::russian(), {}}, registry);
    diskJob.setPaced(false);
    model.bindTo(registry);
    model.fillVaried(4);
    const std::string path = dir.file("Config.ini");
    const std::string old = readBytes(fixturePath("station_fixture.ini"));
    writeBytes(path, old);
    // First the file is made read-only, then its folder. Both must end in the same message, which
    // names the settings file and not the folder.
    for (const auto& target : {path, dir.path().string()}) {
        ::chmod(target.c_str(), target == path ? 0444 : 0555);
        dialogs.shown.clear();
        bool ok = true;
        diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
        ::chmod(target.c_str(), target == path ? 0644 : 0755);
        // The mode has been put back already, so the next pass starts from a writable state and
        // the folder can be removed at the end.
        EXPECT_FALSE(ok);
        EXPECT_EQ(errors(),
                  std::vector<std::string>{"Не удалось сохранить настройки в файл " + path + ": нет прав на запись."});
        EXPECT_EQ(readBytes(path), old);
    }
    // Writable again: the save goes through.
    bool ok = false;
    // The same job saves after two refusals, so a failed save neither keeps the lock nor leaves
    // the job unusable.
    diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
    EXPECT_TRUE(ok);
    EXPECT_NE(readBytes(path), old);
}

// A file a Linux text editor saved as UTF-8 loads with its names as written; the save writes
// Windows-1251 as always, keeping the UTF-8 bytes beside it first, and says so, naming where
// characters without a Windows-1251 form became "?".
TEST_F(SettingsJobTest, Utf8FileLoadsAsUtf8AndIsSavedAsWindows1251WithItsBytesKept)
{
    TempDir dir;
    DiskIniStorage disk;
    SettingsJob diskJob({scheduler, dialogs, disk, clock, RegionalFormats::russian(), {}}, registry);
    diskJob.setPaced(false);
    // Only the fixture's keys are bound, because a full load would stop at the many keys the
    // fixture lacks.
    model.bindTo(registry, inFixture);
    const std::string fixture = readBytes(fixturePath("station_fixture.ini"));
    // The fixture is Windows-1251. Converted, it holds the same settings in the form a text editor
    // would write.
    const std::string utf8 = cp1251::toUtf8(fixture);
    const std::string bom = "\xEF\xBB\xBF";
    std::string lossy = utf8;
    // The first loss sits in a key the station loads, so its effect shows in the model as well as
    // in the file.
    lossy.replace(lossy.find("Вестибюль"), std::string("Вестибюль").size(), "Вестибюль 🚪");
    // The second loss is in a section the station does not know. It is carried through the save,
    // so its characters are lost too and have to be reported.
    lossy += "[Заметки]\r\nпримечание=見る\r\n";
    std::string ascii;
    // Drops the bytes above ASCII, which leaves nothing but the byte order mark to tell that the
    // file is UTF-8. The cast is needed because char may be signed, and such bytes would then
    // compare as negative.
    std::copy_if(fixture.begin(), fixture.end(), std::back_inserter(ascii),
                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    const std::string asciiWithBom = bom + ascii;

    struct Case {
        const char* name;
        std::string bytes;
        const char* nameZb1; // as loaded; nullptr: not in the file
        bool utf8;
        std::vector<std::string> lossyPlaces;
    };
    // The first case is the control: a file that is already Windows-1251 gets no copy and no
    // notice. The last one loads "Вестибюль ?", so the replacement happens when the file is read
    // and not only when it is saved.
    const Case cases[] = {
        {"Windows-1251", fixture, "Вестибюль", false, {}},
        {"UTF-8", utf8, "Вестибюль", true, {}},
        {"UTF-8 with a byte order mark", bom + utf8, "Вестибюль", true, {}},
        {"a byte order mark and ASCII only", asciiWithBom, nullptr, true, {}},
        {"characters Windows-1251 has no form for",
         lossy,
         "Вестибюль ?",
         true,
         {"[NameDevice] Name_ZB1", "[Заметки] примечание"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("Config.ini");
        // The copy of the previous case holds other bytes, so the save would avoid it and write to
        // .bak.2.
        std::filesystem::remove(path + ".bak");
        writeBytes(path, c.bytes);
        // Without this, a name left from the previous case could pass for one that was loaded.
        model.texts.erase("Name_ZB1");
        dialogs.shown.clear();
        bool ok = false;
        diskJob.start(SettingsJob::Kind::Load, path, [&](bool r) { ok = r; });
        ASSERT_TRUE(ok);
        if (c.nameZb1) {
            EXPECT_EQ(model.texts["Name_ZB1"], c.nameZb1);
        }
        // Holds in each case, including the one with the mark and ASCII only, so the mark does not
        // spoil the reading of the keys.
        EXPECT_EQ(model.numbers["trackbar1.position"], 12);

        ok = false;
        diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
        ASSERT_TRUE(ok);
        const std::string saved = readBytes(path);
        // Windows-1251 out: nothing in it is UTF-8 any more, and it reads back the same.
        EXPECT_FALSE(saved.starts_with(bom));
        if (c.nameZb1) {
            // Looks for the bytes in Windows-1251. The next check looks for the same name in UTF-8
            // and must not find it, so the file is not a mixture of both.
            EXPECT_NE(saved.find(cp1251::fromUtf8(std::string("Name_ZB1=") + c.nameZb1)), std::string::npos);
            EXPECT_EQ(saved.find("Вестибюль"), std::string::npos);
        }
        if (!c.utf8) {
            EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
            EXPECT_TRUE(dialogs.texts(DialogIcon::Information).empty());
            continue;
        }
        // The copy must equal the original to the byte, with its mark and with the characters the
        // saved file has lost.
        EXPECT_EQ(readBytes(path + ".bak"), c.bytes);
        // The expected text comes from the program's own function, so this checks which paths and
        // places are passed; the wording itself is not tested here.
        EXPECT_EQ(dialogs.texts(DialogIcon::Information),
                  std::vector<std::string>{utf8SavedMessage(path, path + ".bak", c.lossyPlaces)});
        if (!c.lossyPlaces.empty()) {
            const auto boxes = dialogs.texts(DialogIcon::Information);
            ASSERT_EQ(boxes.size(), 1u);
            const std::string& box = boxes.front();
            // Both places appear in one box, in file order and joined by a comma.
            EXPECT_NE(box.find("[NameDevice] Name_ZB1, [Заметки] примечание"), std::string::npos) << box;
            // Two lost characters leave two question marks, in a section the station merely
            // carries along.
            EXPECT_NE(saved.find(cp1251::fromUtf8("примечание=??")), std::string::npos);
        }
        // The file is Windows-1251 now: the next save keeps no copy and says nothing.
        dialogs.shown.clear();
        diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(dialogs.texts(DialogIcon::Information).empty());
        // The later save must also leave the copy alone, since it is the one place where the
        // original characters still exist.
        EXPECT_EQ(readBytes(path + ".bak"), c.bytes);
    }
}

// A settings file chosen on the tab that is no file at all: the load refuses it at once in
// Russian and changes nothing; a pipe never holds the station.
TEST_F(SettingsJobTest, LoadOfAFileThatIsNoFileRefusesAtOnceInRussian)
{
    TempDir dir;
    DiskIniStorage disk;
    SettingsJob diskJob({scheduler, dialogs, disk, clock, RegionalFormats::russian(), {}}, registry);
    diskJob.setPaced(false);
    model.bindTo(registry);
    const std::string folder = dir.file("Folder.ini");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.file("Fifo.ini");
    // Nobody writes to this pipe, so a plain open for reading would wait without end. The link to
    // /dev/zero below has the opposite trouble: it never stops giving bytes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.file("Zero.ini");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::pair<std::string, const char*> cases[] = {
        {folder, "это папка, а не файл"},
        {fifo, "это канал (FIFO), а не файл"},
        {zero, "это устройство, а не файл"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        dialogs.shown.clear();
        model.log.clear();
        // Runs on its own thread so that a blocked load cannot hold the test. The path is copied
        // into p because a structured binding could not be captured by name before C++20.
        auto loading = std::async(std::launch::async, [&, p = path] {
            bool ok = true;
            diskJob.start(SettingsJob::Kind::Load, p, [&](bool r) { ok = r; });
            // Reading the start keys opens the same file again and has to refuse it too. The check
            // for a single error below shows that it does so without a box of its own.
            diskJob.readStartKeys(p);
            return ok;
        });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Gives a reader that waits on the pipe its writer, so the thread can end. Without a
            // waiting reader the call fails at once.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the load blocked";
            // The thread uses the dialogs and the model, which the next pass clears, so it must
            // have ended before the loop goes on.
            loading.wait();
            continue;
        }
        // get() returns after the thread has finished. The dialogs and the log may be read from
        // here on without a race.
        EXPECT_FALSE(loading.get());
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors().front(), unreadableFileMessage(path, reason));
        // Compares the end of the message literally, since the line above takes its expectation
        // from the same function as the program.
        EXPECT_NE(errors().front().find(std::string(": ") + reason + ".\n\nНастройки станции не изменились."),
                  std::string::npos);
        EXPECT_TRUE(model.log.empty());
    }
}

// A copy that already holds the file's bytes is the copy: the save neither writes it again
// (it may be read-only) nor keeps quiet about it.
TEST_F(SettingsJobTest, SaveOverAnIdenticalReadOnlyCopyStillSaysTheBytesAreKept)
{
    TempDir dir;
    DiskIniStorage disk;
    SettingsJob diskJob({scheduler, dialogs, disk, clock, RegionalFormats::russian(), {}}, registry);
    diskJob.setPaced(false);
    model.bindTo(registry);
    const std::string path = dir.file("Config.ini");
    // The first key the load reads is no number, so the load fails and the next save owes a copy
    // of these bytes.
    const std::string broken = cp1251::fromUtf8("[TimeDelLogs]\r\nSetTimeDelLogs=много\r\n");
    writeBytes(path, broken);
    // The copy is there before the save. It is made read-only next, so an attempt to write it
    // again would fail the whole save.
    writeBytes(path + ".bak", broken);
    ::chmod((path + ".bak").c_str(), 0444);
    bool ok = true;
    diskJob.start(SettingsJob::Kind::Load, path, [&](bool r) { ok = r; });
    ASSERT_FALSE(ok);
    dialogs.shown.clear();
    diskJob.start(SettingsJob::Kind::Save, path, [&](bool r) { ok = r; });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(errors().empty());
    // The box names the copy that was there already: for the operator it matters where the bytes
    // are and not when they were written.
    EXPECT_EQ(dialogs.texts(DialogIcon::Information), std::vector<std::string>{keptCopyMessage(path, path + ".bak")});
    EXPECT_EQ(readBytes(path + ".bak"), broken);
    // An occupied .bak leads to .bak.2 only when its bytes differ; equal bytes need no second
    // file.
    EXPECT_FALSE(std::filesystem::exists(path + ".bak.2"));
    EXPECT_NE(readBytes(path), broken);
}

// What the box says about a load that stops, under the conversion error as it always read.
TEST_F(SettingsJobTest, LoadFailureSaysWhatWasWrong)
{
    model.bindTo(registry);
    struct Case {
        const char* name;
        std::string bytes;
        std::string box;
    };
    // A missing value is read as the default text and fails in the conversion, so the first line
    // is the same for an empty file, a missing section and a missing key. The second paragraph
    // tells them apart, from the widest cause to the narrowest. Each box names SetTimeDelLogs
    // because it is the first key a load reads.
    const Case cases[] = {
        {"empty file", "",
         "'Ошибка чтения' is not a valid integer value\n\nФайл пуст: в нём нет ни одной настройки.\n\n"
         "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
        {"blank lines only", "\r\n  \r\n",
         "'Ошибка чтения' is not a valid integer value\n\nФайл пуст: в нём нет ни одной настройки.\n\n"
         "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
        {"section missing", "[Volue]\r\ntrackbar1.position=3\r\n",
         "'Ошибка чтения' is not a valid integer value\n\nВ файле нет секции [TimeDelLogs].\n\n"
         "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
        {"key missing", "[TimeDelLogs]\r\nOther=3\r\n",
         "'Ошибка чтения' is not a valid integer value\n\nВ секции [TimeDelLogs] нет ключа SetTimeDelLogs.\n\n"
         "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
        {"not a number", "[TimeDelLogs]\r\nSetTimeDelLogs=3.5\r\n",
         "'3.5' is not a valid integer value\n\nЗначение \"3.5\" не является целым числом.\n\n"
         "Файл: /case.ini\nСекция [TimeDelLogs], ключ SetTimeDelLogs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage.files["/case.ini"] = c.bytes;
        dialogs.shown.clear();
        bool ok = true;
        ASSERT_TRUE(run(SettingsJob::Kind::Load, "/case.ini", &ok));
        EXPECT_FALSE(ok);
        EXPECT_EQ(errors(), std::vector<std::string>{c.box});
        // A short form for display: the file name without its folder, then the section and the key
        // where the load stopped. It is replaced by each new attempt, though all of these stop at
        // the same key.
        EXPECT_EQ(job().incompleteLoad().get(), "case.ini, [TimeDelLogs], SetTimeDelLogs");
    }
}

TEST_F(SettingsJobTest, PacedLoadLetsTimersRunAndHoldsTheLock)
{
    model.bindTo(registry);
    model.fillVaried(6);
    const int entries = 10;
    for (int k = 1; k <= entries; ++k) {
        model.playlist.push_back("/m/" + std::to_string(k) + ".mp3");
        model.existingFiles.insert(model.playlist.back());
    }
    // The save only prepares the file, so it runs unpaced and takes no virtual time. Pacing is
    // turned on again before the part that is measured.
    job().setPaced(false);
    bool saved = false;
    job().start(SettingsJob::Kind::Save, kFile, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);
    job().setPaced(true);

    int housekeeping = 0;
    // An unrelated timer on the same scheduler. Its count shows whether the load gives control
    // back between its steps.
    const TimerHandle housekeepingTick = scheduler.claim(StationTimer::Housekeeping, [&] { ++housekeeping; });
    housekeepingTick->start();
    std::vector<int> gauge;
    // Must stay alive as long as the gauge is to be watched, so it is held in a variable.
    const Subscription watching = job().progress().percent.subscribe([&](const int& v) { gauge.push_back(v); });

    bool ended = false;
    ASSERT_TRUE(job().start(SettingsJob::Kind::Load, kFile, [&](bool) { ended = true; }));
    EXPECT_TRUE(job().progress().visible.get());
    // Refused although it is the other kind of job: one lock covers loads and saves.
    EXPECT_FALSE(job().start(SettingsJob::Kind::Save, kFile)); // the lock
    // The pauses alone: 50 ms per entry, 2 s for the scenario display, 10 ms per command entry.
    const int pauses = 50 * entries + 2000 + 1010;
    // Stops 10 ms before the sum of the pauses, so a load that left one out would already have
    // ended. The 500 ms that follow leave room for the steps between the pauses.
    scheduler.advance(pauses - 10);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(job().busy());
    scheduler.advance(500);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(job().busy());
    EXPECT_FALSE(job().progress().visible.get());
    // 3500 / 100 gives at least 35 ticks during the load. A load that held the thread would have
    // let none of them through.
    EXPECT_GE(housekeeping, (pauses - 10) / 100);
    // The playlist display, then 1 ... 100 for the scenario tables, then 0 ... 100 again.
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.back(), 100);
    EXPECT_NE(std::find(gauge.begin(), gauge.end(), 50), gauge.end());
}

TEST_F(SettingsJobTest, SaveProgressFollowsTheSections)
{
    model.bindTo(registry);
    model.fillVaried(8);
    model.playlist = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"};
    std::vector<std::pair<std::string, int>> seen;
    // Stores the caption with each value, because the same percentage occurs under several
    // captions. This works as long as the caption is set before the percentage that belongs to it.
    const Subscription watching =
        job().progress().percent.subscribe([&](const int& v) { seen.emplace_back(job().progress().caption.get(), v); });
    bool ended = false;
    job().start(SettingsJob::Kind::Save, kFile, [&](bool) { ended = true; });
    // 1010 ms for the 101 command entries and 4 * 30 ms for the playlist make 1130 ms. At 1120 ms
    // the save must still be running.
    scheduler.advance(1010 + 4 * 30 - 10);
    EXPECT_FALSE(ended);
    scheduler.advance(400);
    ASSERT_TRUE(ended);
    // Looks for a pair anywhere in the record. The order is not checked, apart from the final
    // value at the end.
    const auto has = [&](const std::string& caption, int value) {
        return std::find(seen.begin(), seen.end(), std::make_pair(caption, value)) != seen.end();
    };
    EXPECT_TRUE(has("Сохранение имен устройств", 5));
    EXPECT_TRUE(has("Сохранение имен устройств", 80));
    EXPECT_TRUE(has("Сохранение секции контроль", 100));
    EXPECT_TRUE(has("Сохранение секции контроль", 25)); // playlist entry 1 of 4
    EXPECT_TRUE(has("Сохранение управления", 100));     // DriveZB101
    EXPECT_TRUE(has("Сохранение сценария групп", 58));  // alert groups after (3,3)
    EXPECT_TRUE(has("Сохранение сценария групп", 99));
    // The gauge moves in steps and does not show every number, so a value that lies between two
    // steps must not appear.
    EXPECT_FALSE(has("Сохранение сценария групп", 56));
    // The record must end at 100, so the last step of the save also reaches the gauge and is not
    // cut off by the end of the job.
    EXPECT_EQ(seen.back(), std::make_pair(std::string("Сохранение сценария групп"), 100));
}

TEST_F(SettingsJobTest, FinishNowCompletesARunningJobAtOnce)
{
    model.bindTo(registry);
    model.fillVaried(9);
    bool ended = false;
    job().start(SettingsJob::Kind::Save, kFile, [&](bool) { ended = true; });
    EXPECT_TRUE(job().busy());
    // The job has started, but the file appears only at its end: a save builds the whole text
    // first and then replaces the file in one go.
    EXPECT_FALSE(storage.exists(kFile));
    // The clock is not advanced in this test, so the job can only have been completed inside this
    // call.
    job().finishNow();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(storage.exists(kFile));
    // The timer that drives the steps must be off, or its next tick would reach a job that has
    // already ended.
    EXPECT_FALSE(scheduler.timer(StationTimer::SettingsStep).enabled());
}

} // namespace
} // namespace darvent
