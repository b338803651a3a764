// Journal files on a real temporary folder and on a faulty one: names, Windows-1251 lines
// with CR LF, starts, the daily re-creation, retention, a closed journal and the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"
#include "core/journal/scenario_journal.h"
#include "fake_journal_file_system.h"
#include "small_disk.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;

const LocalDateTime kStart{2023, 12, 11, 9, 5, 7, 0};
const char* const kStartName = "журнал от 11-12-2023 создан в 9-05-07.log";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void setLastWrite(const fs::path& path, const LocalDateTime& t)
{
    struct tm parts {};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    parts.tm_isdst = -1;
    const time_t when = mktime(&parts);
    const struct utimbuf times {
        when, when
    };
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// Whether this process holds a descriptor on the file.
bool heldOpen(const fs::path& path)
{
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(fd.path(), ec) == path)
            return true;
    }
    return false;
}

// A station folder in a fresh temporary directory, the real file system and a fake clock.
class JournalOnDisk : public ::testing::Test {
protected:
    JournalOnDisk()
    {
        char pattern[] = "/tmp/journal-test-XXXXXX";
        station = mkdtemp(pattern);
        clock.time = kStart;
    }
    ~JournalOnDisk() override { fs::remove_all(station); }

    std::unique_ptr<EventJournal> makeJournal()
    {
        return std::make_unique<EventJournal>(*files, clock, dialogs, station.string());
    }
    fs::path folder() const { return station / "Logs Recording"; }

    fs::path station;
    std::unique_ptr<JournalFileSystem> files = makePosixJournalFileSystem();
    FakeClock clock;
    ScriptedDialogs dialogs;
};

TEST_F(JournalOnDisk, StartCreatesAnEmptyFileNamedByTheRegionalFormats)
{
    EXPECT_EQ(journalFileName(RegionalFormats::russian(), kStart), kStartName);
    auto journal = makeJournal();
    journal->open();
    ASSERT_TRUE(journal->isOpen());
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{kStartName});
    EXPECT_EQ(fs::file_size(folder() / kStartName), 0u);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(JournalOnDisk, LineIsWindows1251WithCrLfAndOnDiskWhenAppendReturns)
{
    auto journal = makeJournal();
    journal->open();
    ScenarioJournal words(*journal);
    words.runStarted();
    // "[11.12.2023/9:05:07] [Запуск выполнения сценария группы]" CR LF, read while open.
    const std::string expected =
        "[11.12.2023/9:05:07] [\xC7\xE0\xEF\xF3\xF1\xEA \xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xE8\xFF "
        "\xF1\xF6\xE5\xED\xE0\xF0\xE8\xFF \xE3\xF0\xF3\xEF\xEF\xFB]\r\n";
    EXPECT_EQ(readFile(folder() / kStartName), expected);
    ASSERT_EQ(journal->view().lines().size(), 1u);
    EXPECT_EQ(journal->view().lines().back(), "[11.12.2023/9:05:07] [Запуск выполнения сценария группы]");

    clock.time.second = 9;
    words.sourceContact(Source::KC, 12, "");
    EXPECT_EQ(
        readFile(folder() / kStartName),
        expected +
            "[11.12.2023/9:05:09] [\xC8\xF1\xF2\xEE\xF7\xED\xE8\xEA:KC5120-05/\xEA\xEE\xED\xF2\xE0\xEA\xF2 12]\r\n");
    EXPECT_TRUE(journal->isOpen());
}

TEST_F(JournalOnDisk, NoFormatCanPutTheFileOutsideTheFolder)
{
    struct Case {
        const char* date;
        const char* time;
        const char* name;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "H:mm:ss", "журнал от 11-12-2023 создан в 9-05-07.log"},
        {"yyyy\\MM\\dd", "HH.mm.ss", "журнал от 2023-12-11 создан в 09-05-07.log"},
        {"'/../../'yyyy", "'..'H", "журнал от -------2023 создан в --9.log"},
        {"'\n'd", "'\t'H", "журнал от -11 создан в -9.log"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        RegionalFormats formats;
        formats.shortDate = c.date;
        formats.longTime = c.time;
        auto journal = makeJournal();
        journal->setRegionalFormats(formats);
        journal->open();
        EXPECT_TRUE(journal->isOpen()) << c.date;
        EXPECT_EQ(namesIn(folder()), std::vector<std::string>{c.name}) << c.date;
        EXPECT_EQ(namesIn(station), std::vector<std::string>{"Logs Recording"}) << c.date;
    }
}

TEST_F(JournalOnDisk, SecondStartInTheSameSecondEmptiesTheFirstFile)
{
    auto first = makeJournal();
    first->open();
    ScenarioJournal firstWords(*first);
    firstWords.runStarted();
    ASSERT_GT(fs::file_size(folder() / kStartName), 0u);

    clock.time.millisecond = 900;
    auto second = makeJournal();
    second->open();
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{kStartName});
    EXPECT_EQ(fs::file_size(folder() / kStartName), 0u);
    // The first station's later line lands at the new start of the file, not after a hole.
    firstWords.runStopped();
    EXPECT_EQ(readFile(folder() / kStartName).substr(0, 1), "[");
}

TEST_F(JournalOnDisk, RecreationAtMidnightOnceWithinTheMatchingSecond)
{
    clock.time = LocalDateTime{2023, 12, 11, 20, 0, 0, 0};
    auto journal = makeJournal();
    journal->open();
    journal->setRetentionReference(clock.time);
    ScenarioJournal words(*journal);
    words.runStarted();
    const fs::path previous = folder() / "журнал от 11-12-2023 создан в 20-00-00.log";
    const std::string previousContent = readFile(previous);

    // Ticks every 100 ms from 23:59:59.050 to 00:00:01.950; one line inside the second.
    clock.time = LocalDateTime{2023, 12, 11, 23, 59, 59, 50};
    for (int tick = 0; tick < 30; ++tick) {
        journal->trimView();
        journal->recreationCheck();
        if (tick == 13)
            words.runPaused(); // at 00:00:00.350
        clock.time = calendar::addMilliseconds(clock.time, 100);
    }

    const fs::path current = folder() / "журнал от 12-12-2023 создан в 0-00-00.log";
    EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"журнал от 11-12-2023 создан в 20-00-00.log",
                                                           "журнал от 12-12-2023 создан в 0-00-00.log"}));
    EXPECT_EQ(journal->currentPath(), current.string());
    EXPECT_EQ(readFile(previous), previousContent);
    EXPECT_FALSE(heldOpen(previous));
    EXPECT_TRUE(heldOpen(current));
    // A second re-creation within the second would have emptied this file.
    EXPECT_EQ(readFile(current), "[12.12.2023/0:00:00] [\xCF\xF0\xE8\xEE\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0 "
                                 "\xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xE8\xFF \xF1\xF6\xE5\xED\xE0\xF0\xE8\xFF]\r\n");
}

TEST_F(JournalOnDisk, RetentionBoundaryAroundThirtyDays)
{
    auto journal = makeJournal();
    journal->open();
    const LocalDateTime activation{2023, 12, 11, 12, 0, 0, 0};
    journal->setRetentionReference(activation);
    // Day D-30 is 11 November.
    const struct {
        const char* name;
        LocalDateTime lastWrite;
        bool directory;
        bool kept;
    } entries[] = {
        {"older.log", {2023, 11, 11, 11, 59, 0, 0}, false, false},
        {"younger.log", {2023, 11, 11, 12, 1, 0, 0}, false, true},
        {"OLD.LOG", {2023, 1, 1, 0, 0, 0, 0}, false, false},
        {"ancient.txt", {2020, 1, 1, 0, 0, 0, 0}, false, true},
        {"folder.log", {2020, 1, 1, 0, 0, 0, 0}, true, true},
    };
    for (const auto& e : entries) {
        if (e.directory)
            fs::create_directory(folder() / e.name);
        else
            std::ofstream(folder() / e.name) << "x\r\n";
        setLastWrite(folder() / e.name, e.lastWrite);
    }
    // The open journal file stays whatever its age: later lines must not vanish with it.
    setLastWrite(folder() / kStartName, LocalDateTime{2020, 1, 1, 0, 0, 0, 0});

    journal->cleanUp();

    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(folder() / e.name), e.kept) << e.name;
    ASSERT_TRUE(fs::exists(folder() / kStartName));
    ScenarioJournal(*journal).runStarted();
    EXPECT_GT(fs::file_size(folder() / kStartName), 0u);
}

TEST_F(JournalOnDisk, RetentionKeepsAnOldJournalWithoutWritePermission)
{
    auto journal = makeJournal();
    journal->open();
    journal->setRetentionReference(LocalDateTime{2023, 12, 11, 12, 0, 0, 0});
    // Read-only is no write bit for anyone; any write bit left, the file is no longer kept.
    const struct {
        const char* name;
        mode_t mode;
        bool kept;
    } entries[] = {
        {"a-w.log", 0444, true},       {"owner-only.log", 0400, true}, {"no-bits.log", 0000, true},
        {"writable.log", 0644, false}, {"owner-w.log", 0200, false},   {"group-w.log", 0464, false},
        {"others-w.log", 0446, false},
    };
    for (const auto& e : entries) {
        std::ofstream(folder() / e.name) << "x\r\n";
        setLastWrite(folder() / e.name, LocalDateTime{2023, 1, 1, 0, 0, 0, 0});
        ASSERT_EQ(::chmod((folder() / e.name).c_str(), e.mode), 0) << e.name;
    }

    journal->cleanUp();

    for (const auto& e : entries) {
        EXPECT_EQ(fs::exists(folder() / e.name), e.kept) << e.name;
        // The clean-up never touches a mode: a kept file is still read-only afterwards.
        if (e.kept && fs::exists(folder() / e.name)) {
            EXPECT_EQ(fs::status(folder() / e.name).permissions(), static_cast<fs::perms>(e.mode)) << e.name;
        }
    }
    // The same rule holds for the file layer on its own, and a refused deletion says so.
    std::ofstream(folder() / "kept.log") << "x";
    ASSERT_EQ(::chmod((folder() / "kept.log").c_str(), 0444), 0);
    EXPECT_FALSE(files->remove((folder() / "kept.log").string()));
    EXPECT_TRUE(fs::exists(folder() / "kept.log"));
    ASSERT_EQ(::chmod((folder() / "kept.log").c_str(), 0644), 0);
    EXPECT_TRUE(files->remove((folder() / "kept.log").string()));
    EXPECT_FALSE(fs::exists(folder() / "kept.log"));
}

TEST_F(JournalOnDisk, LineWhileClosedReachesOnlyTheView)
{
    auto journal = makeJournal();
    journal->open();
    journal->close();
    EXPECT_FALSE(journal->isOpen());
    EXPECT_FALSE(heldOpen(folder() / kStartName));
    clock.time.second = 30;
    ScenarioJournal(*journal).runResumed();
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{kStartName});
    EXPECT_EQ(fs::file_size(folder() / kStartName), 0u);
    ASSERT_EQ(journal->view().lines().size(), 1u);
    EXPECT_EQ(journal->view().lines().back(), "[11.12.2023/9:05:30] [Продолжение выполнения сценария]");
}

TEST_F(JournalOnDisk, HundredFiftyLinesKeepTheLatestInTheViewAndAllInTheFile)
{
    auto journal = makeJournal();
    journal->open();
    ScenarioJournal words(*journal);
    for (int i = 1; i <= 150; ++i) {
        words.sourceContact(Source::DK, 1, "line " + std::to_string(i));
        journal->trimView();
        clock.time = calendar::addMilliseconds(clock.time, 100);
    }
    const auto& lines = journal->view().lines();
    ASSERT_GE(lines.size(), 99u);
    ASSERT_LE(lines.size(), 100u);
    EXPECT_NE(lines.back().find("[Источник:line 150/контакт 1]"), std::string::npos);
    const int first = 150 - static_cast<int>(lines.size()) + 1;
    EXPECT_NE(lines.front().find("[Источник:line " + std::to_string(first) + "/"), std::string::npos);
    EXPECT_EQ(journal->view().added.get(), 150u);
    EXPECT_EQ(journal->view().removed.get(), 150u - lines.size());

    const std::string file = readFile(folder() / kStartName);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 150);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 150);
    EXPECT_NE(file.find("line 1/"), std::string::npos);
}

TEST_F(JournalOnDisk, FolderThatCannotBeWrittenShowsTheErrorOnceAndStartUpGoesOn)
{
    // Not even root may create entries under /proc.
    EventJournal journal(*files, clock, dialogs, "/proc/self");
    journal.open();
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "inform");
    EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Error);
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kCreateFailed), std::string::npos);
    EXPECT_NE(dialogs.shown[0].text.find(kStartName), std::string::npos);
    ScenarioJournal(journal).runStarted();
    EXPECT_EQ(journal.view().lines().size(), 1u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The journal on a real file system that fills up while the station runs. (A file system
// cannot be turned read-only under an open file here; JournalOnFaultyDisk covers writes
// refused for any reason.)
class JournalOnSmallDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.ok())
            GTEST_SKIP() << disk.whyNot() << " (the fault layer's tests below cover the same rules)";
        clock.time = kStart;
        journal.open();
        ASSERT_TRUE(journal.isOpen());
    }

    // Appends lines until the disk refuses one; returns the bytes of those it took.
    std::string fillUp()
    {
        std::string accepted;
        for (int n = 0; n < 5000 && dialogs.shown.empty(); ++n) {
            words.runPaused();
            if (dialogs.shown.empty())
                accepted += cp1251::fromUtf8("[11.12.2023/9:05:07] [Приостановка выполнения сценария]\r\n");
        }
        return accepted;
    }
    std::string fileBytes() const { return readFile(disk.path() / "Logs Recording" / kStartName); }

    SmallDisk disk{16 * 1024};
    std::unique_ptr<JournalFileSystem> files = makePosixJournalFileSystem();
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{*files, clock, dialogs, disk.path().string()};
    ScenarioJournal words{journal};
};

TEST_F(JournalOnSmallDisk, FullDiskShowsTheErrorOnceKeepsEveryWholeLineAndTakesLinesAgainWhenThereIsRoom)
{
    const std::string accepted = fillUp();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kWriteFailed), std::string::npos);
    EXPECT_GT(accepted.size(), 8000u);
    // The station goes on: more lines reach the view, no second box.
    for (int n = 0; n < 20; ++n)
        words.runStopped();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    ASSERT_FALSE(journal.view().lines().empty());
    EXPECT_NE(journal.view().lines().back().find("Остановка выполнения сценария"), std::string::npos);
    // Every line written before the disk filled is there, and nothing of a refused line.
    EXPECT_EQ(fileBytes(), accepted);

    ASSERT_TRUE(disk.remount("size=65536"));
    words.runResumed();
    EXPECT_EQ(fileBytes(), accepted + cp1251::fromUtf8("[11.12.2023/9:05:07] [Продолжение выполнения сценария]\r\n"));
}

// The same journal on an in-memory folder whose faults the test switches on.
class JournalOnFaultyDisk : public ::testing::Test {
protected:
    JournalOnFaultyDisk() { clock.time = kStart; }

    FakeJournalFileSystem files;
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
};

TEST_F(JournalOnFaultyDisk, ReadOnlyFolderAtStartAndAtEveryTickOfTheRecreationSecond)
{
    files.directories.insert("/station/Logs Recording");
    files.createError = "Read-only file system";
    journal.open();
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("Read-only file system"), std::string::npos);

    // Ten ticks in the re-creation second: one attempt, one box.
    journal.setRecreationTime(RecreationTime{10, 0});
    clock.time = LocalDateTime{2023, 12, 11, 10, 0, 0, 0};
    for (int tick = 0; tick < 10; ++tick) {
        journal.recreationCheck();
        clock.time.millisecond += 100;
    }
    EXPECT_EQ(files.creates, 2);
    EXPECT_EQ(dialogs.shown.size(), 2u);

    // The next day the disk is writable again: the journal resumes.
    files.createError.clear();
    clock.time = LocalDateTime{2023, 12, 12, 10, 0, 0, 300};
    journal.recreationCheck();
    EXPECT_TRUE(journal.isOpen());
    ScenarioJournal(journal).runStarted();
    EXPECT_EQ(files.files.at("/station/Logs Recording/журнал от 12-12-2023 создан в 10-00-00.log").bytes,
              cp1251::fromUtf8("[12.12.2023/10:00:00] [Запуск выполнения сценария группы]\r\n"));
}

TEST_F(JournalOnFaultyDisk, FailingWritesAreShownOncePerFileAndLinesStillReachTheView)
{
    journal.open();
    files.writeFails = true;
    ScenarioJournal words(journal);
    words.runStarted();
    words.runStopped();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kWriteFailed), std::string::npos);
    EXPECT_EQ(journal.view().lines().size(), 2u);
    files.writeFails = false;
    words.runPaused();
    EXPECT_EQ(files.files.begin()->second.bytes,
              cp1251::fromUtf8("[11.12.2023/9:05:07] [Приостановка выполнения сценария]\r\n"));
    // A new file may fail anew and is reported again.
    journal.setRecreationTime(RecreationTime{9, 6});
    clock.time = LocalDateTime{2023, 12, 11, 9, 6, 0, 0};
    journal.recreationCheck();
    files.writeFails = true;
    words.runStarted();
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(JournalOnFaultyDisk, FolderIsCreatedWhenMissingAndItsFailureShowsAsTheFileFailure)
{
    journal.open();
    EXPECT_TRUE(files.directoryExists("/station/Logs Recording"));
    EXPECT_TRUE(journal.isOpen());

    FakeJournalFileSystem noFolder;
    noFolder.createDirectoryFails = true;
    EventJournal other(noFolder, clock, dialogs, "/station");
    other.open();
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(JournalOnFaultyDisk, RecreationCleansUpAgainstTheLastActivation)
{
    files.directories.insert("/station/Logs Recording");
    auto put = [&](const std::string& name, LocalDateTime lastWrite) {
        files.files["/station/Logs Recording/" + name] = {"x", lastWrite, false, false};
    };
    journal.open();
    // Activation on 11 December at 12:00 with 1 day; re-creation three days later.
    journal.setRetentionReference(LocalDateTime{2023, 12, 11, 12, 0, 0, 0});
    journal.setRetentionDays(1);
    put("a.log", LocalDateTime{2023, 12, 10, 11, 0, 0, 0});
    put("b.log", LocalDateTime{2023, 12, 10, 13, 0, 0, 0});
    put("locked.log", LocalDateTime{2023, 1, 1, 0, 0, 0, 0});
    files.undeletable.insert("/station/Logs Recording/locked.log");
    put("c.log", LocalDateTime{2023, 1, 1, 0, 0, 0, 0});
    journal.setRecreationTime(RecreationTime{0, 0});
    clock.time = LocalDateTime{2023, 12, 14, 0, 0, 0, 10};
    journal.recreationCheck();

    EXPECT_FALSE(files.files.count("/station/Logs Recording/a.log"));
    EXPECT_TRUE(files.files.count("/station/Logs Recording/b.log"));
    EXPECT_TRUE(files.files.count("/station/Logs Recording/locked.log"));
    EXPECT_FALSE(files.files.count("/station/Logs Recording/c.log")); // after the one that stays
    EXPECT_EQ(files.openFiles(),
              std::vector<std::string>{"/station/Logs Recording/журнал от 14-12-2023 создан в 0-00-00.log"});
}

TEST_F(JournalOnFaultyDisk, RecreationTimeMatchesOnlyItsOwnSecond)
{
    journal.open();
    journal.setRecreationTime(RecreationTime{7, 30});
    const LocalDateTime misses[] = {{2023, 12, 11, 7, 29, 59, 999},
                                    {2023, 12, 11, 7, 30, 1, 0},
                                    {2023, 12, 11, 19, 30, 0, 0},
                                    {2023, 12, 11, 7, 31, 0, 0}};
    for (const auto& t : misses) {
        clock.time = t;
        journal.recreationCheck();
    }
    EXPECT_EQ(files.creates, 1);
    clock.time = LocalDateTime{2023, 12, 11, 7, 30, 0, 999};
    journal.recreationCheck();
    EXPECT_EQ(files.creates, 2);
}

TEST_F(JournalOnFaultyDisk, StartInTheRecreationSecondIsNotRecreatedAgain)
{
    clock.time = LocalDateTime{2023, 12, 11, 0, 0, 0, 100};
    journal.open();
    ScenarioJournal(journal).runStarted();
    clock.time.millisecond = 600;
    journal.recreationCheck();
    EXPECT_EQ(files.creates, 1);
    EXPECT_FALSE(files.files.begin()->second.bytes.empty());
}

// Lines added within one tick wait for the next tick that follows them, which trims the view
// to the latest 100 whatever their number: a run that writes several lines per tick, day
// after day, does not make the view grow.
TEST_F(JournalOnFaultyDisk, ViewKeepsTheLatestHundredLinesAtEachTickThatFollowsAdditions)
{
    journal.open();
    ScenarioJournal words(journal);
    for (int i = 0; i < 99; ++i)
        words.runStarted();
    journal.trimView();
    EXPECT_EQ(journal.view().lines().size(), 99u);
    for (int i = 0; i < 5; ++i)
        words.runStopped();
    EXPECT_EQ(journal.view().lines().size(), 104u);
    journal.trimView();
    EXPECT_EQ(journal.view().lines().size(), 100u);
    EXPECT_EQ(journal.view().removed.get(), 4u);
    EXPECT_EQ(journal.view().lines().front().find("Запуск"), 22u);
    journal.trimView(); // no addition since the last tick: nothing goes
    EXPECT_EQ(journal.view().removed.get(), 4u);
    for (int tick = 0; tick < 40; ++tick) {
        for (int i = 0; i < 4; ++i)
            words.runPaused();
        journal.trimView();
        ASSERT_EQ(journal.view().lines().size(), 100u) << tick;
    }
    EXPECT_EQ(journal.view().added.get(), 264u);
    EXPECT_EQ(journal.view().removed.get(), 164u);
    EXPECT_NE(journal.view().lines().front().find("Приостановка"), std::string::npos);
}

} // namespace
} // namespace darvent
