// Journal files on a real temporary folder and on a faulty one: names, Windows-1251 lines
// with CR LF, starts, the daily re-creation, retention, a closed journal and the view.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The hour has one digit on purpose: the Russian time format writes it without a leading zero,
// which shows in the name below and in every line stamp.
const LocalDateTime kStart{2023, 12, 11, 9, 5, 7, 0};
const char* const kStartName = "журнал от 11-12-2023 создан в 9-05-07.log";

// Binary mode, so CR LF and the Windows-1251 bytes arrive unchanged. A file that can't be opened
// gives an empty string, so tests that need the file to exist check the folder's names as well.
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
    // Directory order is unspecified; sorting lets the result be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Takes local time, as the journal's clock does. It returns void because ASSERT_EQ may be used
// only in such a function; a failure ends this helper, not the calling test.
void setLastWrite(const fs::path& path, const LocalDateTime& t)
{
    struct tm parts {};
    // The C structure counts years from 1900 and months from 0.
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    // Minus one lets mktime work out whether summer time applied on that date. A fixed value could
    // shift the file time by an hour, enough to cross the retention boundary tested below.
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
    // Linux shows each open descriptor as a link to its file. A link that can't be read gives an
    // empty path, which matches nothing, so the error itself needs no handling.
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

    // Each call makes another journal over the same folder, clock and dialogs, which is how a test
    // plays a second start of the station. The journal isn't opened here, so formats can still be
    // set before its first file is named.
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
    // Creating the file writes nothing to it: no heading and no first line.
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
    // The bytes are spelled out here instead of being made with cp1251::fromUtf8, so a mistake in
    // the conversion can't hide on both sides of the comparison. The journal is still open, so the
    // bytes must have left its own buffers by now.
    EXPECT_EQ(readFile(folder() / kStartName), expected);
    ASSERT_EQ(journal->view().lines().size(), 1u);
    // The view keeps the line as UTF-8 and without its line end; conversion and CR LF belong to
    // the file.
    EXPECT_EQ(journal->view().lines().back(), "[11.12.2023/9:05:07] [Запуск выполнения сценария группы]");

    clock.time.second = 9;
    // With an empty name the source's own designation is written. Other tests pass a name, and
    // that name takes its place in the line.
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
    // Separators, dots, colons and control characters all become dashes, whether they come from
    // the pattern or from quoted text. In the third case the seven characters of "/../../" give
    // seven dashes before 2023, and the two dots give "--" before the hour. No path step is left
    // in the name.
    const Case cases[] = {
        {"dd/MM/yyyy", "H:mm:ss", "журнал от 11-12-2023 создан в 9-05-07.log"},
        {"yyyy\\MM\\dd", "HH.mm.ss", "журнал от 2023-12-11 создан в 09-05-07.log"},
        {"'/../../'yyyy", "'..'H", "журнал от -------2023 создан в --9.log"},
        {"'\n'd", "'\t'H", "журнал от -11 создан в -9.log"},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each case so that the listing below holds that case's file
        // alone.
        fs::remove_all(folder());
        RegionalFormats formats;
        formats.shortDate = c.date;
        formats.longTime = c.time;
        auto journal = makeJournal();
        // Set before open(), because the file name is made at that moment.
        journal->setRegionalFormats(formats);
        journal->open();
        EXPECT_TRUE(journal->isOpen()) << c.date;
        EXPECT_EQ(namesIn(folder()), std::vector<std::string>{c.name}) << c.date;
        // The folder above must hold nothing new either: a name with a step upwards would have put
        // its file there.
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

    // Later within the same second. Names carry no milliseconds, so the second start arrives at
    // the same file name.
    clock.time.millisecond = 900;
    auto second = makeJournal();
    second->open();
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{kStartName});
    EXPECT_EQ(fs::file_size(folder() / kStartName), 0u);
    // The first station's later line lands at the new start of the file, not after a hole.
    firstWords.runStopped();
    // The first journal wrote its earlier line before the file was emptied. Writing on at its old
    // offset would leave zero bytes in front, so a first character of "[" shows that the line went
    // to the current end.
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
    // Tick 0 is at 23:59:59.050, tick 10 at 00:00:00.050 and tick 29 at 00:00:01.950. Ticks 10 to
    // 19 therefore all fall in the matching second, and the first of them re-creates the file. No
    // re-creation time is set, so this also shows that midnight is the default.
    for (int tick = 0; tick < 30; ++tick) {
        journal->trimView();
        journal->recreationCheck();
        // Three ticks after the re-creation, with six more ticks of the same second to come, so
        // the line is in the file while the check could still fire again.
        if (tick == 13)
            words.runPaused(); // at 00:00:00.350
        clock.time = calendar::addMilliseconds(clock.time, 100);
    }

    const fs::path current = folder() / "журнал от 12-12-2023 создан в 0-00-00.log";
    EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{"журнал от 11-12-2023 создан в 20-00-00.log",
                                                           "журнал от 12-12-2023 создан в 0-00-00.log"}));
    EXPECT_EQ(journal->currentPath(), current.string());
    EXPECT_EQ(readFile(previous), previousContent);
    // Equal content alone would not show that the old file was let go; its descriptor must be
    // closed too, or every day would leave one more open.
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
    // No number of days is set, so the default of 30 applies and the limit is 11 November 2023 at
    // 12:00:00. The first two entries lie one minute on either side of it.
    const LocalDateTime activation{2023, 12, 11, 12, 0, 0, 0};
    journal->setRetentionReference(activation);
    // Day D-30 is 11 November.
    const struct {
        const char* name;
        LocalDateTime lastWrite;
        bool directory;
        // What decides: the last write against the limit, the suffix in any letter case (OLD.LOG
        // goes), and being a plain file. The old text file and the old folder named like a journal
        // both stay.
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
        // Set after the content is written, since writing would bring the time back to now.
        setLastWrite(folder() / e.name, e.lastWrite);
    }
    // The open journal file stays whatever its age: later lines must not vanish with it.
    setLastWrite(folder() / kStartName, LocalDateTime{2020, 1, 1, 0, 0, 0, 0});

    journal->cleanUp();

    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(folder() / e.name), e.kept) << e.name;
    // The clean-up had an open journal dated 2020 in front of it. On Linux a deleted file can
    // still be written through its descriptor, so the test checks that the name is still there and
    // that a new line arrives under it.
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
        // Octal permission bits for owner, group and others. In 0464 the middle 6 holds the
        // group's write bit and in 0446 the last 6 holds that of the others; either is enough for
        // the file to be deleted, although its owner may not write it.
        mode_t mode;
        bool kept;
    } entries[] = {
        {"a-w.log", 0444, true},       {"owner-only.log", 0400, true}, {"no-bits.log", 0000, true},
        {"writable.log", 0644, false}, {"owner-w.log", 0200, false},   {"group-w.log", 0464, false},
        {"others-w.log", 0446, false},
    };
    for (const auto& e : entries) {
        std::ofstream(folder() / e.name) << "x\r\n";
        // Far before the limit of 11 November, so age lets every entry go and the mode alone
        // decides.
        setLastWrite(folder() / e.name, LocalDateTime{2023, 1, 1, 0, 0, 0, 0});
        // The mode comes last because the file must be writable while it is filled. Changing it
        // leaves the write time as it was set.
        ASSERT_EQ(::chmod((folder() / e.name).c_str(), e.mode), 0) << e.name;
    }

    journal->cleanUp();

    for (const auto& e : entries) {
        EXPECT_EQ(fs::exists(folder() / e.name), e.kept) << e.name;
        // The clean-up never touches a mode: a kept file is still read-only afterwards.
        if (e.kept && fs::exists(folder() / e.name)) {
            // A clean-up that added a write bit and then failed to delete would leave the file
            // unprotected for the next round.
            EXPECT_EQ(fs::status(folder() / e.name).permissions(), static_cast<fs::perms>(e.mode)) << e.name;
        }
    }
    // The same rule holds for the file layer on its own, and a refused deletion says so.
    std::ofstream(folder() / "kept.log") << "x";
    ASSERT_EQ(::chmod((folder() / "kept.log").c_str(), 0444), 0);
    // POSIX lets a file be deleted by the rights on its folder, whatever the file's own mode, so
    // unlinking alone would succeed here. The file layer has to look at the mode itself and answer
    // false.
    EXPECT_FALSE(files->remove((folder() / "kept.log").string()));
    EXPECT_TRUE(fs::exists(folder() / "kept.log"));
    ASSERT_EQ(::chmod((folder() / "kept.log").c_str(), 0644), 0);
    // The same file with its owner's write bit back: the refusal came from the mode and nothing
    // else.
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
    // A line written while the journal is closed neither reopens the old file nor makes a new one,
    // although the clock has moved on and a new name would be possible.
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
        // Trimmed after every line, as a tick would do, so the view never runs far past its limit.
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
    // Lines added, less lines removed, must equal what the view holds. Whoever follows the two
    // counters can keep its own copy in step.
    EXPECT_EQ(journal->view().removed.get(), 150u - lines.size());

    const std::string file = readFile(folder() / kStartName);
    // Trimming is for the view alone: all 150 lines are in the file, each with one CR and one LF.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 150);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), 150);
    EXPECT_NE(file.find("line 1/"), std::string::npos);
}

TEST_F(JournalOnDisk, FolderThatCannotBeMadeShowsItsErrorOnceAndStartUpGoesOn)
{
    // Not even root may create entries under /proc.
    EventJournal journal(*files, clock, dialogs, "/proc/self");
    journal.open();
    EXPECT_FALSE(journal.isOpen());
    // One box, about the folder. The file that can't exist without it is not reported separately.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, "inform");
    EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Error);
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kFolderFailed + std::string("\"/proc/self/Logs Recording\"")),
              std::string::npos)
        << dialogs.shown[0].text;
    ScenarioJournal(journal).runStarted();
    EXPECT_EQ(journal.view().lines().size(), 2u); // the warning, then the line
    // The scenario's line waits for a file. The warning about the failure goes to the view and is
    // not queued, or the file would later hold it beside the gap line.
    EXPECT_EQ(journal.waitingLines(), 1u);
    // The second failure belongs to the same spell, so the operator is not shown another box.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// A journal line as the file holds it.
std::string fileLine(const std::string& utf8) { return cp1251::fromUtf8(utf8) + "\r\n"; }

TEST(JournalErrors, EachCauseIsNamedInRussianAndTheRestKeepTheSystemsWords)
{
    // EACCES and EPERM are one fault for the operator. A value without a Russian text of its own
    // keeps the system's message in brackets, so the cause is still readable.
    const struct {
        int errnoValue;
        JournalFault fault;
        const char* text;
    } cases[] = {
        {ENOSPC, JournalFault::NoSpace, "нет места на диске"},
        {EDQUOT, JournalFault::QuotaExceeded, "превышена квота диска"},
        {EROFS, JournalFault::ReadOnly, "файловая система только для чтения"},
        {EACCES, JournalFault::NoPermission, "нет прав на запись"},
        {EPERM, JournalFault::NoPermission, "нет прав на запись"},
        {EIO, JournalFault::DeviceError, "ошибка ввода/вывода устройства"},
        {ENAMETOOLONG, JournalFault::Other, "ошибка файловой системы (File name too long)"},
    };
    for (const auto& c : cases) {
        const JournalError error = journalErrorFromErrno(c.errnoValue);
        EXPECT_EQ(error.fault, c.fault) << c.errnoValue;
        EXPECT_EQ(journalErrorText(error), c.text) << c.errnoValue;
    }
}

// The journal on a real file system that fills up while the station runs. (A file system
// cannot be turned read-only under an open file here; JournalOnFaultyDisk covers writes
// refused for any reason.)
class JournalOnSmallDisk : public ::testing::Test {
protected:
    // The work is done in SetUp and not in a constructor because the skip and the assertion both
    // return from the function, and the test body is then not run.
    void SetUp() override
    {
        if (!disk.ok())
            GTEST_SKIP() << disk.whyNot() << " (the fault layer's tests below cover the same rules)";
        // Before open(), which names the file by the clock; kStartName depends on it.
        clock.time = kStart;
        journal.open();
        ASSERT_TRUE(journal.isOpen());
    }

    // Appends lines until the disk refuses one; returns the bytes of those it took. The
    // refused one waits.
    std::string fillUp()
    {
        std::string accepted;
        // Ends at the first box, which the journal shows at its first refused write. One line is
        // 57 bytes in the file, so 5000 rounds would make 285000 bytes, far more than the disk
        // holds; the bound merely stops a run where no refusal is ever reported.
        for (int n = 0; n < 5000 && dialogs.shown.empty(); ++n) {
            words.runPaused();
            // Asked again after the call: a line that brought up the box was refused and is not
            // part of the accepted bytes.
            if (dialogs.shown.empty())
                accepted += fileLine("[11.12.2023/9:05:07] [Приостановка выполнения сценария]");
        }
        return accepted;
    }
    fs::path folder() const { return disk.path() / "Logs Recording"; }
    std::string fileBytes() const { return readFile(folder() / kStartName); }

    // Declared first, so it exists before the journal takes its path and is destroyed after the
    // journal and its file are gone. A file system with an open file on it can't be unmounted
    // normally.
    SmallDisk disk{16 * 1024};
    std::unique_ptr<JournalFileSystem> files = makePosixJournalFileSystem();
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{*files, clock, dialogs, disk.path().string()};
    ScenarioJournal words{journal};
};

TEST_F(JournalOnSmallDisk, FullDiskKeepsLinesWaitingAndWritesThemAfterTheGapLineOnceThereIsRoom)
{
    const std::string accepted = fillUp();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kWriteFailed), std::string::npos);
    EXPECT_NE(dialogs.shown[0].text.find("нет места на диске"), std::string::npos) << dialogs.shown[0].text;
    // About 140 lines of 57 bytes, so the refusal really came from a disk that filled and not from
    // its first write.
    EXPECT_GT(accepted.size(), 8000u);
    EXPECT_EQ(journal.view().writeWarning.get(),
              (Caption{"Журнал не записывается: нет места на диске", colors::kRed, true}));
    // The refused line enters the view first and the warning after it, which makes the warning the
    // last line here.
    EXPECT_EQ(journal.view().lines().back(), "[11.12.2023/9:05:07] [Журнал не записывается: нет места на диске]");

    // The station goes on: lines reach the view and wait, ticks try again, no second box.
    clock.time.second = 8;
    // Both ways of trying again are used in every round: the next line and the tick. Twenty rounds
    // of failure must add nothing but waiting lines.
    for (int n = 0; n < 20; ++n) {
        words.runStopped();
        journal.housekeeping();
    }
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(journal.view().lines().back().find("Остановка выполнения сценария"), std::string::npos);
    // The line that was refused first and the twenty after it.
    EXPECT_EQ(journal.waitingLines(), 21u);
    // Every line written before the disk filled is there, and nothing of a refused one.
    EXPECT_EQ(fileBytes(), accepted);
    EXPECT_TRUE(journal.view().writeWarning.get().visible);

    ASSERT_TRUE(disk.remount("size=65536"));
    clock.time.second = 30;
    journal.housekeeping();
    // The gap line comes first and carries the time of recovery, 9:05:30. The waiting lines follow
    // in their order with the times at which they happened, so stamps in the file step back after
    // a gap line. The 21 in it are the refused line and the twenty later ones.
    std::string expected = accepted +
                           fileLine("[11.12.2023/9:05:30] [Журнал не записывался с 9:05:07 по 9:05:30 (нет места на "
                                    "диске); 21 строк записаны позже, 0 потеряны]") +
                           fileLine("[11.12.2023/9:05:07] [Приостановка выполнения сценария]");
    for (int n = 0; n < 20; ++n)
        expected += fileLine("[11.12.2023/9:05:08] [Остановка выполнения сценария]");
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_FALSE(journal.view().writeWarning.get().visible);
    EXPECT_FALSE(journal.writeFailing());
    EXPECT_EQ(journal.view().lines().back(), "[11.12.2023/9:05:30] [Журнал не записывался с 9:05:07 по 9:05:30 (нет "
                                             "места на диске); 21 строк записаны позже, 0 потеряны]");

    // From here on each line goes straight to the file again.
    words.runResumed();
    // Nothing is waiting any more, so this line is written without a second gap line before it.
    EXPECT_EQ(fileBytes(), expected + fileLine("[11.12.2023/9:05:30] [Продолжение выполнения сценария]"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(JournalOnSmallDisk, WaitingLinesKeepTheLatestTenThousandAndCountTheRestAsLost)
{
    fillUp(); // its refused line is the first to wait, and among the first lost
    const std::string accepted = fileBytes();
    clock.time.second = 8;
    for (int n = 1; n <= 10'004; ++n)
        words.sourceContact(Source::DK, 1, "line " + std::to_string(n));
    EXPECT_EQ(journal.waitingLines(), 10'000u);
    EXPECT_EQ(journal.lostLines(), 5u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(fileBytes(), accepted);

    // Ten thousand lines of some 54 bytes need over half a megabyte, so the 64 KiB of the other
    // tests would not do: the waiting lines would be refused again.
    ASSERT_TRUE(disk.remount("size=" + std::to_string(4 * 1024 * 1024)));
    clock.time.second = 9;
    journal.housekeeping();
    std::string expected = accepted + fileLine("[11.12.2023/9:05:09] [Журнал не записывался с 9:05:07 по 9:05:09 "
                                               "(нет места на диске); 10000 строк записаны позже, 5 потеряны]");
    for (int n = 5; n <= 10'004; ++n)
        expected += fileLine("[11.12.2023/9:05:08] [Источник:line " + std::to_string(n) + "/контакт 1]");
    // The comparison covers the order and the number of all 10000 lines, so one written twice or
    // dropped in the middle would show.
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(journal.waitingLines(), 0u);
    EXPECT_FALSE(journal.view().writeWarning.get().visible);
}

TEST_F(JournalOnSmallDisk, AppendThatDoesNotFitLeavesTheFileAsItWasAndSaysWhy)
{
    // The journal is closed because this test works on the file layer directly and nothing else
    // may write to the disk meanwhile.
    journal.close();
    JournalError error;
    auto file = files->create((folder() / "probe.log").string(), error);
    ASSERT_NE(file, nullptr) << journalErrorText(error);
    const std::string head(100, 'h');
    // append() returns an error or nothing; no value means that the bytes were taken.
    ASSERT_FALSE(file->append(head).has_value());
    // Everything else the disk holds goes to another file, so the next append of the probe
    // fits part-way: into what is left of its own page.
    {
        std::ofstream filler(folder() / "filler", std::ios::binary);
        const std::string chunk(512, 'f');
        // Up to 32768 bytes, twice what the disk holds. Flushing each piece makes the refusal show
        // in the stream at once, which ends the loop when the disk is full.
        for (int n = 0; n < 64 && filler; ++n)
            filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size())).flush();
    }
    // With pages of 4096 bytes the probe's own page still has room for 3996 of these 8000. The
    // first part can therefore be written before the disk refuses the rest, and that part has to
    // be taken back.
    const auto refused = file->append(std::string(8000, 'x'));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->fault, JournalFault::NoSpace);
    // Exactly the first 100 bytes. A partial record left here would stand in front of the repeated
    // one, since the journal sends the same lines again.
    EXPECT_EQ(readFile(folder() / "probe.log"), head);
    // The same bytes again once there is room: once, whole.
    ASSERT_TRUE(disk.remount("size=65536"));
    ASSERT_FALSE(file->append(std::string(8000, 'x')).has_value());
    EXPECT_EQ(readFile(folder() / "probe.log"), head + std::string(8000, 'x'));
}

TEST_F(JournalOnSmallDisk, ReadOnlyDiskAtStartIsNamedAndItsLinesGoToTheFileMadeOnceItIsWritable)
{
    // A file system can't be made read-only while a file on it is open for writing, so the journal
    // is closed before the remount. Its file is removed so that the listing at the end shows the
    // later file alone.
    journal.close();
    fs::remove(folder() / kStartName);
    ASSERT_TRUE(disk.remount("", MS_RDONLY)) << std::strerror(errno);
    journal.open();
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The folder is already there, so creating the file is the step that fails, and the box names
    // that step and not the folder.
    EXPECT_NE(dialogs.shown[0].text.find(journal_texts::kCreateFailed), std::string::npos);
    EXPECT_NE(dialogs.shown[0].text.find("файловая система только для чтения"), std::string::npos)
        << dialogs.shown[0].text;
    clock.time.second = 10;
    words.runStarted();
    journal.housekeeping();
    EXPECT_EQ(journal.view().writeWarning.get().text, "Журнал не записывается: файловая система только для чтения");

    ASSERT_TRUE(disk.remount(""));
    clock.time.second = 12;
    journal.housekeeping();
    EXPECT_TRUE(journal.isOpen());
    // The file is named by the moment it could be made, 9:05:12, not by the start at 9:05:07. The
    // gap line inside it tells when the failure began.
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"журнал от 11-12-2023 создан в 9-05-12.log"});
    EXPECT_EQ(readFile(folder() / "журнал от 11-12-2023 создан в 9-05-12.log"),
              fileLine("[11.12.2023/9:05:12] [Журнал не записывался с 9:05:07 по 9:05:12 (файловая система только для "
                       "чтения); 1 строк записаны позже, 0 потеряны]") +
                  fileLine("[11.12.2023/9:05:10] [Запуск выполнения сценария группы]"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(journal.view().writeWarning.get().visible);
}

// Runs body in a forked process as the user nobody and returns what it wrote; empty when
// the process could not become nobody.
std::string asNobody(const std::function<std::string()>& body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The order is required: once the user is changed, the process may no longer change its
        // groups. Leaving root's extra groups in place could grant rights that an ordinary user
        // does not have. _exit ends the child without running the exit handlers and test clean-up
        // it inherited from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const std::string said = body();
        [[maybe_unused]] const auto written = ::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[1024];
    // Reading ends when no write end is open any longer, which is why the parent closes its own
    // copy first; otherwise it would wait for itself. The child is waited for after the reading,
    // so it can't be stuck on a full pipe while the parent waits for its exit.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

TEST_F(JournalOnDisk, FolderThatCannotBeMadeInAFolderWithoutWritePermissionSaysSo)
{
    // Nobody may add an entry to the station folder, so making the journal folder inside it fails
    // for an ordinary user.
    ASSERT_EQ(::chmod(station.c_str(), 0555), 0);
    // The box's text, then the status strip's.
    const auto attempt = [this] {
        // The attempt builds a journal with a clock and dialogs of its own, because it may run in
        // a forked child whose memory the test can't see. All it finds out goes into the returned
        // text.
        FakeClock ownClock;
        ownClock.time = kStart;
        ScriptedDialogs ownDialogs;
        auto ownFiles = makePosixJournalFileSystem();
        EventJournal journal(*ownFiles, ownClock, ownDialogs, station.string());
        journal.open();
        return (ownDialogs.shown.empty() ? std::string("no box") : ownDialogs.shown[0].text) + "|" +
               journal.view().writeWarning.get().text;
    };
    // Root writes past folder modes: the attempt runs as an ordinary user then.
    const std::string said = ::geteuid() == 0 ? asNobody(attempt) : attempt();
    ::chmod(station.c_str(), 0755);
    // The mode is restored before any of the checks, since the fixture has to delete the folder
    // even when the test is skipped.
    if (said.empty())
        GTEST_SKIP() << "running as root, and no process of an ordinary user could be made";
    if (said.starts_with("no box"))
        GTEST_SKIP() << "this process writes past folder modes (a capability of its own)";
    EXPECT_NE(said.find(journal_texts::kFolderFailed + ("\"" + folder().string() + "\"")), std::string::npos) << said;
    // The reason stands on a line of its own in the box, hence the line ends on both sides.
    EXPECT_NE(said.find("\nнет прав на запись\n"), std::string::npos) << said;
    // If the journal went on to create the file after the folder had failed, the operator would
    // read that the folder is missing and not why.
    EXPECT_EQ(said.find("No such file"), std::string::npos) << said;
    // The part after the bar is the status strip: it gives the same reason as the box.
    EXPECT_NE(said.find("|Журнал не записывается: нет прав на запись"), std::string::npos) << said;
}

// The same journal on an in-memory folder whose faults the test switches on.
class JournalOnFaultyDisk : public ::testing::Test {
protected:
    JournalOnFaultyDisk() { clock.time = kStart; }

    // Throws for a file that was never made, so a wrong name fails the test instead of comparing
    // as empty.
    const std::string& fileBytes(const std::string& name) { return files.files.at("/station/Logs Recording/" + name).bytes; }

    FakeJournalFileSystem files;
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
};

TEST_F(JournalOnFaultyDisk, FailedWritesWaitAndFollowTheGapLineWhenTheNextLineOrTickCanWrite)
{
    // Recovery can start in two ways, and the file must come out the same but for the line that
    // started it. Each round has a disk, a clock and a journal of its own, so nothing waits over
    // from the round before.
    for (const bool byTick : {true, false}) {
        SCOPED_TRACE(byTick ? "tick" : "line");
        FakeJournalFileSystem disk;
        FakeClock time;
        time.time = kStart;
        ScriptedDialogs boxes;
        EventJournal journal(disk, time, boxes, "/station");
        ScenarioJournal words(journal);
        journal.open();
        words.runStarted();
        disk.writeError = FakeJournalFileSystem::noSpace();
        time.time.second = 10;
        // The first refused line, at 9:05:10. This moment, not the last good line at 9:05:07,
        // becomes the start of the gap.
        words.runPaused();
        time.time.second = 11;
        words.runResumed();
        journal.housekeeping();
        time.time.second = 12;
        words.runStopped();
        journal.housekeeping();

        // A reference into the disk's map, which stays valid while entries are kept. The
        // comparisons further down therefore see the bytes as they are at that moment.
        const std::string& file = disk.files.at(journal.currentPath()).bytes;
        EXPECT_EQ(file, fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, journal_texts::kWriteFailed + ("\"" + journal.currentPath() + "\"\n") +
                                           "нет места на диске\n" + journal_texts::kLinesWait);
        EXPECT_EQ(journal.view().writeWarning.get(),
                  (Caption{"Журнал не записывается: нет места на диске", colors::kRed, true}));
        // The warning stands once, right after the line whose write failed. The later refused
        // lines and ticks add nothing of their own.
        const std::deque<std::string> during{
            "[11.12.2023/9:05:07] [Запуск выполнения сценария группы]",
            "[11.12.2023/9:05:10] [Приостановка выполнения сценария]",
            "[11.12.2023/9:05:10] [Журнал не записывается: нет места на диске]",
            "[11.12.2023/9:05:11] [Продолжение выполнения сценария]",
            "[11.12.2023/9:05:12] [Остановка выполнения сценария]",
        };
        EXPECT_EQ(journal.view().lines(), during);

        disk.writeError.reset();
        time.time.second = 20;
        // When a new line starts the recovery it is not counted among the waiting ones: the gap
        // line says 3 in both rounds, and the new line is written after them, so time order is
        // kept.
        if (byTick)
            journal.housekeeping();
        else
            words.runStarted();
        std::string expected = fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]") +
                               fileLine("[11.12.2023/9:05:20] [Журнал не записывался с 9:05:10 по 9:05:20 (нет места "
                                        "на диске); 3 строк записаны позже, 0 потеряны]") +
                               fileLine("[11.12.2023/9:05:10] [Приостановка выполнения сценария]") +
                               fileLine("[11.12.2023/9:05:11] [Продолжение выполнения сценария]") +
                               fileLine("[11.12.2023/9:05:12] [Остановка выполнения сценария]");
        if (!byTick)
            expected += fileLine("[11.12.2023/9:05:20] [Запуск выполнения сценария группы]");
        EXPECT_EQ(file, expected);
        EXPECT_FALSE(journal.view().writeWarning.get().visible);
        // Index 5 follows the five lines of the spell. The waiting lines are already in the view,
        // so recovery adds the gap line alone and does not repeat them.
        EXPECT_EQ(journal.view().lines().at(5), "[11.12.2023/9:05:20] [Журнал не записывался с 9:05:10 по 9:05:20 "
                                                "(нет места на диске); 3 строк записаны позже, 0 потеряны]");

        // A later spell in the same run is a new one: its own box, with its own reason.
        disk.writeError = JournalError{JournalFault::DeviceError, "Input/output error"};
        time.time.minute = 6;
        words.runPaused();
        // A second refused line within the new spell, to show that it too has one box and not one
        // for each line.
        words.runStopped();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_NE(boxes.shown[1].text.find("\nошибка ввода/вывода устройства\n"), std::string::npos);
        EXPECT_EQ(journal.view().writeWarning.get().text, "Журнал не записывается: ошибка ввода/вывода устройства");
        EXPECT_EQ(file, expected);
    }
}

TEST_F(JournalOnFaultyDisk, ReasonThatChangesDuringASpellIsShownAndEveryReasonIsInTheGapLine)
{
    journal.open();
    ScenarioJournal words(journal);
    files.writeError = FakeJournalFileSystem::noSpace();
    words.runStarted();
    files.writeError = JournalError{JournalFault::QuotaExceeded, "Disk quota exceeded"};
    clock.time.second = 8;
    // The tick tries again and meets another reason. The strip follows it, since the operator has
    // to act on the present cause, but the spell goes on and no second box appears.
    journal.housekeeping();
    EXPECT_EQ(journal.view().writeWarning.get().text, "Журнал не записывается: превышена квота диска");
    EXPECT_EQ(dialogs.shown.size(), 1u);
    files.writeError.reset();
    clock.time.second = 9;
    journal.housekeeping();
    // The reasons are listed in the order they were met. The count stays at 1 although the same
    // line was tried twice.
    EXPECT_EQ(fileBytes(kStartName),
              fileLine("[11.12.2023/9:05:09] [Журнал не записывался с 9:05:07 по 9:05:09 (нет места на диске; "
                       "превышена квота диска); 1 строк записаны позже, 0 потеряны]") +
                  fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]"));
}

TEST_F(JournalOnFaultyDisk, WaitingLinesAreBoundedAndTheOldestAreCountedAsLost)
{
    journal.open();
    ScenarioJournal words(journal);
    files.writeError = FakeJournalFileSystem::noSpace();
    // Seven over the limit, 10007 lines in all, taken from the constant so that the test follows
    // it. The expected text below still has 10000 written out.
    const int lines = static_cast<int>(EventJournal::kMaxWaitingLines) + 7;
    for (int n = 1; n <= lines; ++n) {
        words.sourceContact(Source::DK, 1, "line " + std::to_string(n));
        // Failed tries are mixed in to show that they neither drop a line nor count one as lost.
        if (n % 100 == 0)
            journal.housekeeping();
    }
    EXPECT_EQ(journal.waitingLines(), EventJournal::kMaxWaitingLines);
    EXPECT_EQ(journal.lostLines(), 7u);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    files.writeError.reset();
    clock.time.minute = 6;
    journal.housekeeping();
    std::string expected = fileLine("[11.12.2023/9:06:07] [Журнал не записывался с 9:05:07 по 9:06:07 (нет места на "
                                    "диске); 10000 строк записаны позже, 7 потеряны]");
    for (int n = 8; n <= lines; ++n)
        expected += fileLine("[11.12.2023/9:05:07] [Источник:line " + std::to_string(n) + "/контакт 1]");
    EXPECT_EQ(fileBytes(kStartName), expected);
    // The loss has been reported in the gap line; the counter starts again so that the next spell
    // doesn't report it a second time.
    EXPECT_EQ(journal.lostLines(), 0u);
}

TEST_F(JournalOnFaultyDisk, GapLineAndWaitingLinesGoTogetherOrNotAtAll)
{
    journal.open();
    ScenarioJournal words(journal);
    files.writeError = FakeJournalFileSystem::noSpace();
    // Fifty lines of 57 bytes are 2850 bytes, far over the 500 allowed below, while the gap line
    // and a few of them would fit.
    for (int n = 0; n < 50; ++n)
        words.runPaused();
    files.writeError.reset();
    // Room for the gap line and a few lines, not all: nothing goes, nothing is counted twice.
    files.capacity = 500;
    journal.housekeeping();
    EXPECT_EQ(fileBytes(kStartName), "");
    // Lines are given up after a write that succeeds as a whole. If some had gone through, the
    // next try would write them again, or the gap line would state a wrong number.
    EXPECT_EQ(journal.waitingLines(), 50u);
    files.capacity.reset();
    journal.housekeeping();
    const std::string& file = fileBytes(kStartName);
    // The gap line and the fifty lines: one try succeeded and left no trace of the failed one.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 51);
    EXPECT_EQ(file.find("Журнал не записывался"), std::string::npos); // Windows-1251 in the file
    EXPECT_NE(file.find(cp1251::fromUtf8("50 строк записаны позже, 0 потеряны")), std::string::npos);
}

TEST_F(JournalOnFaultyDisk, FileThatCannotBeCreatedAtStartIsOneSpellWhoseLinesGoToTheFileMadeLater)
{
    // The folder is put there first so that creating the file is the step that fails.
    files.directories.insert("/station/Logs Recording");
    files.createError = JournalError{JournalFault::ReadOnly, "Read-only file system"};
    journal.open();
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, journal_texts::kCreateFailed +
                                         ("\"/station/Logs Recording/" + std::string(kStartName) + "\"\n") +
                                         "файловая система только для чтения\n" + journal_texts::kLinesWait);
    ScenarioJournal words(journal);
    clock.time.second = 8;
    words.runStarted();
    // The daily re-creation within the spell fails too, and is no new spell.
    journal.setRecreationTime(RecreationTime{9, 6});
    // Each of the twenty ticks tries to make the file. With the tries of the start and of the line
    // this passes the 20 that is checked below, and still there is one box.
    for (int tick = 0; tick < 20; ++tick) {
        clock.time = calendar::addMilliseconds(clock.time, 100);
        journal.housekeeping();
    }
    // The exact second set for the daily re-creation. It fails like the ordinary tries and must
    // not reset the start of the gap, which the gap line still gives as 9:05:07.
    clock.time = LocalDateTime{2023, 12, 11, 9, 6, 0, 0};
    journal.housekeeping();
    words.runStopped();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_GT(files.creates, 20);
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(journal.view().writeWarning.get().text, "Журнал не записывается: файловая система только для чтения");

    files.createError.reset();
    clock.time.second = 5;
    journal.housekeeping();
    ASSERT_TRUE(journal.isOpen());
    // Many tries at different moments, and one file: a failed try leaves nothing under its own
    // name.
    EXPECT_EQ(files.files.size(), 1u);
    // Both lines waited although no file had been open since the start. They go to a file named by
    // the moment of success, with their own stamps of 9:05:08 and 9:06:00.
    EXPECT_EQ(fileBytes("журнал от 11-12-2023 создан в 9-06-05.log"),
              fileLine("[11.12.2023/9:06:05] [Журнал не записывался с 9:05:07 по 9:06:05 (файловая система только для "
                       "чтения); 2 строк записаны позже, 0 потеряны]") +
                  fileLine("[11.12.2023/9:05:08] [Запуск выполнения сценария группы]") +
                  fileLine("[11.12.2023/9:06:00] [Остановка выполнения сценария]"));
    EXPECT_FALSE(journal.view().writeWarning.get().visible);
}

TEST_F(JournalOnFaultyDisk, RecreationThatFailsKeepsTheLinesForTheNextFileThatCanBeMade)
{
    journal.open();
    ScenarioJournal words(journal);
    words.runStarted();
    journal.setRecreationTime(RecreationTime{10, 0});
    files.createError = FakeJournalFileSystem::noSpace();
    clock.time = LocalDateTime{2023, 12, 11, 10, 0, 0, 0};
    // The re-creation closes the old file before it asks for the new one. When that fails, the
    // journal is left without a file and does not go back to the old one.
    journal.housekeeping();
    EXPECT_FALSE(journal.isOpen());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_NE(dialogs.shown[0].text.find("журнал от 11-12-2023 создан в 10-00-00.log\"\nнет места на диске"),
              std::string::npos)
        << dialogs.shown[0].text;
    clock.time.second = 5;
    words.runPaused();
    journal.housekeeping();
    files.createError.reset();
    clock.time.second = 10;
    journal.housekeeping();
    // Yesterday's file gains nothing: the line written after the re-creation belongs to the next
    // file, even though the old one could still have taken it.
    EXPECT_EQ(fileBytes(kStartName), fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]"));
    EXPECT_EQ(fileBytes("журнал от 11-12-2023 создан в 10-00-10.log"),
              fileLine("[11.12.2023/10:00:10] [Журнал не записывался с 10:00:00 по 10:00:10 (нет места на диске); 1 "
                       "строк записаны позже, 0 потеряны]") +
                  fileLine("[11.12.2023/10:00:05] [Приостановка выполнения сценария]"));
    // One file open after the failures: the old one was closed and the failed tries hold nothing.
    EXPECT_EQ(files.openFiles(),
              std::vector<std::string>{"/station/Logs Recording/журнал от 11-12-2023 создан в 10-00-10.log"});
}

TEST_F(JournalOnFaultyDisk, RecreationSecondThatFindsNoFileMakesOneAndKeepsWhatItWrote)
{
    files.directories.insert("/station/Logs Recording");
    files.createError = FakeJournalFileSystem::noSpace();
    journal.open();
    ScenarioJournal words(journal);
    words.runStarted();
    files.createError.reset();
    journal.setRecreationTime(RecreationTime{9, 6});
    clock.time = LocalDateTime{2023, 12, 11, 9, 6, 0, 0};
    // The journal has no file at this moment, so the re-creation and the recovery meet in one
    // call. It makes the file and writes the waiting line to it.
    journal.recreationCheck();
    clock.time.millisecond = 100;
    // Still the same second, 100 ms later. Another re-creation would arrive at the same name and
    // empty the file that has just received the waiting line.
    journal.housekeeping();
    // The start's, the line's try, the re-creation's: no second file of the same name.
    EXPECT_EQ(files.creates, 3);
    EXPECT_EQ(fileBytes("журнал от 11-12-2023 создан в 9-06-00.log"),
              fileLine("[11.12.2023/9:06:00] [Журнал не записывался с 9:05:07 по 9:06:00 (нет места на диске); 1 "
                       "строк записаны позже, 0 потеряны]") +
                  fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]"));
}

TEST_F(JournalOnFaultyDisk, CloseGivesTheWaitingLinesALastTry)
{
    journal.open();
    ScenarioJournal words(journal);
    files.writeError = FakeJournalFileSystem::noSpace();
    words.runStarted();
    // The disk is well again, but no line or tick follows, so close() is the last chance for the
    // waiting line.
    files.writeError.reset();
    journal.close();
    // The clock has not moved, so the gap begins and ends in the same second. It is still
    // reported, since the line was refused at first.
    EXPECT_EQ(fileBytes(kStartName), fileLine("[11.12.2023/9:05:07] [Журнал не записывался с 9:05:07 по 9:05:07 (нет "
                                              "места на диске); 1 строк записаны позже, 0 потеряны]") +
                                         fileLine("[11.12.2023/9:05:07] [Запуск выполнения сценария группы]"));
    EXPECT_TRUE(files.openFiles().empty());
}

TEST_F(JournalOnFaultyDisk, FolderIsCreatedWhenMissingAndOneThatCannotBeMadeIsNamedWithItsOwnReason)
{
    journal.open();
    EXPECT_TRUE(files.directoryExists("/station/Logs Recording"));
    EXPECT_TRUE(journal.isOpen());

    const struct {
        JournalError error;
        const char* reason;
    } cases[] = {
        {{JournalFault::NoPermission, "Permission denied"}, "нет прав на запись"},
        {{JournalFault::ReadOnly, "Read-only file system"}, "файловая система только для чтения"},
        {{JournalFault::Other, "Too many links"}, "ошибка файловой системы (Too many links)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A fresh disk without the folder for each reason; the fixture's own disk already has one
        // from the start of the test.
        FakeJournalFileSystem noFolder;
        noFolder.createDirectoryError = c.error;
        ScriptedDialogs boxes;
        EventJournal other(noFolder, clock, boxes, "/station");
        other.open();
        EXPECT_FALSE(other.isOpen());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The box has three parts, each on a line of its own: what failed and where, the reason,
        // and that the lines wait.
        EXPECT_EQ(boxes.shown[0].text, journal_texts::kFolderFailed + std::string("\"/station/Logs Recording\"\n") +
                                           c.reason + "\n" + journal_texts::kLinesWait);
        // The file was not even tried: its failure would only say the folder is missing.
        EXPECT_EQ(noFolder.creates, 0);
        EXPECT_EQ(other.view().writeWarning.get().text, std::string("Журнал не записывается: ") + c.reason);
    }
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
    // Counted from the activation, the limit is 10 December at 12:00. a.log at 11:00 is older and
    // goes; b.log at 13:00 stays. Counted from the re-creation on the 14th, the limit would be the
    // 13th and b.log would go as well.
    journal.setRetentionDays(1);
    put("a.log", LocalDateTime{2023, 12, 10, 11, 0, 0, 0});
    put("b.log", LocalDateTime{2023, 12, 10, 13, 0, 0, 0});
    put("locked.log", LocalDateTime{2023, 1, 1, 0, 0, 0, 0});
    // One file that refuses deletion must not end the clean-up: the others are still dealt with
    // and the new journal is still made.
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
    // The last millisecond before, the first one after, the same minute twelve hours later, and
    // one minute late. The test compares the count of created files, which stays at the one from
    // open().
    const LocalDateTime misses[] = {{2023, 12, 11, 7, 29, 59, 999},
                                    {2023, 12, 11, 7, 30, 1, 0},
                                    {2023, 12, 11, 19, 30, 0, 0},
                                    {2023, 12, 11, 7, 31, 0, 0}};
    for (const auto& t : misses) {
        clock.time = t;
        journal.recreationCheck();
    }
    EXPECT_EQ(files.creates, 1);
    // The last millisecond of the matching second still counts, so a tick that comes late within
    // it doesn't miss the day's re-creation.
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
    // The start already made a file in this second, and with midnight as the default the time
    // matches. Creating it again would reuse the name and empty the file, losing the line just
    // written.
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
    // One short of the limit, so the tick removes nothing.
    journal.trimView();
    EXPECT_EQ(journal.view().lines().size(), 99u);
    for (int i = 0; i < 5; ++i)
        words.runStopped();
    // Adding doesn't trim: the view may stand above its limit until the next tick.
    EXPECT_EQ(journal.view().lines().size(), 104u);
    journal.trimView();
    EXPECT_EQ(journal.view().lines().size(), 100u);
    EXPECT_EQ(journal.view().removed.get(), 4u);
    // The stamp with its brackets takes 20 characters, then come a space and the opening bracket,
    // all of one byte each, so the message starts at 22. The front is still one of the first 99
    // lines.
    EXPECT_EQ(journal.view().lines().front().find("Запуск"), 22u);
    journal.trimView(); // no addition since the last tick: nothing goes
    EXPECT_EQ(journal.view().removed.get(), 4u);
    // Four lines a tick, above what a trim of one line per tick could keep up with. The view must
    // be back at 100 after every tick.
    for (int tick = 0; tick < 40; ++tick) {
        for (int i = 0; i < 4; ++i)
            words.runPaused();
        journal.trimView();
        ASSERT_EQ(journal.view().lines().size(), 100u) << tick;
    }
    // 99, 5 and 160 lines make 264 added. Four went at the first trim over the limit and 160 in
    // the loop, 164 in all, which leaves the 100 in the view.
    EXPECT_EQ(journal.view().added.get(), 264u);
    EXPECT_EQ(journal.view().removed.get(), 164u);
    EXPECT_NE(journal.view().lines().front().find("Приостановка"), std::string::npos);
}

} // namespace
} // namespace darvent
