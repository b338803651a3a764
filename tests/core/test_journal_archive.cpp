// The journal archive: file names dated back the way the journal wrote them, the listing
// newest first, Windows-1251 lines decoded, the text filter and the date range across
// files, files read once, unreadable files, the export text, and journals written by the
// real journal on disk read back by the real reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"
#include "core/journal/journal_archive.h"
#include "core/journal/scenario_journal.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;

// A 12-hour clock with the month first. The AP marker is what keeps the two halves of the day
// apart when a name is read back: without it 23:59:59 and 11:59:59 would give the same text.
RegionalFormats usFormats()
{
    RegionalFormats f;
    f.shortDate = "M/d/yyyy";
    f.longTime = "h:mm:ss AP";
    return f;
}

RegionalFormats namedMonthFormats()
{
    RegionalFormats f;
    // The quoted part is literal text, not a pattern. A file name turns dots into dashes even
    // inside quotes, so the date part ends in "г-" in the name, and reading it back has to expect
    // that.
    f.shortDate = "d MMMM yyyy 'г.'";
    f.longTime = "HH:mm:ss";
    // In calendar order, January first, since the position in the list gives the month. Some names
    // share their first letters (марта and мая, июня and июля), so reading one back must compare
    // the whole word.
    f.monthNames = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                    "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    return f;
}

RegionalFormats isoFormats()
{
    RegionalFormats f;
    f.shortDate = "yyyy-MM-dd";
    f.longTime = "HH:mm:ss";
    return f;
}

TEST(JournalNameTime, ReadsBackEveryNameTheJournalWritesInEachRegionalFormat)
{
    const std::pair<const char*, RegionalFormats> formats[] = {
        {"russian", RegionalFormats::russian()},
        {"us 12-hour", usFormats()},
        {"month names", namedMonthFormats()},
        {"iso", isoFormats()},
    };
    // Milliseconds are zero because a name carries whole seconds; any other value would break the
    // equality below. Midnight and noon are the hard hours of a 12-hour clock (12:00:00 AM and
    // 12:00:59 PM), and 29 February exists in 2024 but not in its neighbours.
    const LocalDateTime moments[] = {
        {2026, 12, 14, 9, 5, 7, 0},   {2026, 1, 1, 0, 0, 0, 0},     {2025, 6, 30, 12, 0, 59, 0},
        {2024, 2, 29, 23, 59, 59, 0}, {2027, 10, 31, 13, 30, 0, 0},
    };
    for (const auto& [label, f] : formats) {
        for (const LocalDateTime& t : moments) {
            const std::string name = journalFileName(f, t);
            const std::optional<LocalDateTime> back = journalNameTime(f, name);
            // An assertion, not an expectation: the next line dereferences the value.
            ASSERT_TRUE(back.has_value()) << label << ": " << name;
            EXPECT_EQ(*back, t) << label << ": " << name;
        }
    }
}

TEST(JournalNameTime, NamesTheJournalDidNotWriteCarryNoDate)
{
    const RegionalFormats f = RegionalFormats::russian();
    // In turn: a foreign name, no time part, another suffix, extra text after the time, month 13,
    // hour 25, both fields empty, and an empty name. A name counts as the journal's when all of it
    // matches and its numbers form a real date and time.
    for (const char* name :
         {"notes.log", "журнал от 14-12-2026.log", "журнал от 14-12-2026 создан в 9-05-07.txt",
          "журнал от 14-12-2026 создан в 9-05-07 копия.log", "журнал от 14-13-2026 создан в 9-05-07.log",
          "журнал от 14-12-2026 создан в 25-05-07.log", "журнал от  создан в .log", ""})
        EXPECT_FALSE(journalNameTime(f, name).has_value()) << name;
    // The control case: nearly the same text as the refused names, with valid numbers. It shows
    // that they fail for their own defect and not because the reader refuses everything.
    EXPECT_EQ(journalNameTime(f, "журнал от 14-12-2026 создан в 9-05-07.log"),
              (LocalDateTime{2026, 12, 14, 9, 5, 7, 0}));
}

// A folder in memory: what it lists and what each read returns, with the reads counted.
class FakeJournalReader final : public JournalReader {
public:
    struct File {
        std::string bytes;
        LocalDateTime lastWrite;
        bool unreadable = false;
    };

    // Returns names, write times and sizes without touching the read counts, so a test can tell
    // listing from reading. Any folder other than kFolder lists as empty.
    std::vector<JournalReaderEntry> list(const std::string& folder, std::string_view suffix) const override
    {
        ++listings;
        std::vector<JournalReaderEntry> out;
        if (folder != kFolder)
            return out;
        // The map yields names in byte order, which puts the journals of the 10th, 11th and 12th
        // oldest first. The newest-first order seen in the tests is therefore the archive's own
        // work.
        for (const auto& [name, file] : files)
            if (name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
                out.push_back({name, file.lastWrite, file.bytes.size()});
        return out;
    }

    // Counts are kept by bare name, so the path must be kFolder, one separator and the name. The
    // count goes up before the unreadable check, so a refused read is counted as well.
    bool read(const std::string& path, std::string& bytes, std::string& error) const override
    {
        const std::string name = path.substr(std::string(kFolder).size() + 1);
        ++reads[name];
        // at() throws for a name that is not in the folder, so a read of an unknown file fails the
        // test instead of quietly adding an empty entry.
        const File& file = files.at(name);
        if (file.unreadable) {
            error = "Permission denied";
            return false;
        }
        bytes = file.bytes;
        return true;
    }

    // A journal of one day as the station writes it: CP1251, CR LF.
    void addJournal(const LocalDateTime& created, const std::vector<std::pair<LocalDateTime, std::string>>& lines)
    {
        std::string bytes;
        // With no lines the file's last write is its creation. Otherwise it is the time of the
        // last line given, so the lines are expected in time order.
        LocalDateTime last = created;
        for (const auto& [t, message] : lines) {
            // The stamp, the brackets and the message go through the same journalLine function the
            // journal's format uses, then become one byte per character. The file's size is
            // therefore its Windows-1251 size, not its UTF-8 one.
            bytes += cp1251::fromUtf8(journalLine(RegionalFormats::russian(), t, message)) + "\r\n";
            last = t;
        }
        files[journalFileName(RegionalFormats::russian(), created)] = File{bytes, last};
    }

    static constexpr const char* kFolder = "/station/Logs Recording";
    std::map<std::string, File> files;
    mutable int listings = 0;
    // Mutable because read() is const. A name appears here once it has been read, so an empty map
    // means that nothing was read, and count() can ask about a file without adding it as
    // operator[] would.
    mutable std::map<std::string, int> reads;
};

// Every moment of the archive tests is in December 2026, so a day number is enough to tell them
// apart.
LocalDateTime at(int day, int hour, int minute = 0, int second = 0)
{
    return LocalDateTime{2026, 12, day, hour, minute, second, 0};
}

// Three daily journals of December 2026, created at 8:00, and a stray file dated by its write.
class ArchiveOfThreeDays : public ::testing::Test {
protected:
    // The data is chosen for the queries below: the same words in capitals and in small letters,
    // Latin and Cyrillic names, and a last line one second before midnight. The stray file has
    // neither a date in its name nor a stamp in its line. The listing is taken at the end, once
    // the folder is complete.
    ArchiveOfThreeDays()
    {
        reader.addJournal(at(10, 8), {{at(10, 8, 0, 1), "Запуск выполнения сценария группы"},
                                      {at(10, 14, 30), "Источник:KC5120-05/контакт 12"},
                                      {at(10, 23, 59, 59), "Останов выполнения сценария группы"}});
        reader.addJournal(at(11, 8), {{at(11, 8, 0, 1), "Запуск выполнения сценария группы"},
                                      {at(11, 12, 0), "ПОЖАРНАЯ тревога, зона Ёлочная"},
                                      {at(11, 20, 15), "Источник:ModBus/реле 3"}});
        reader.addJournal(at(12, 8), {{at(12, 9, 1), "пожарная тревога, зона 4"}, {at(12, 9, 2), "Отбой"}});
        reader.files["заметки.log"] = {cp1251::fromUtf8("без даты\r\n"), at(5, 10)};
        archive.refresh();
    }

    // Finds a journal by its exact creation time, 8:00:00 on that day, so the tests don't depend
    // on list positions. The stray file, dated 10:00, is never matched by day 5. Gives -1 when no
    // file fits.
    int indexOf(int day) const
    {
        for (std::size_t i = 0; i < archive.files().size(); ++i)
            if (archive.files()[i].created == at(day, 8))
                return static_cast<int>(i);
        return -1;
    }

    static std::vector<std::string> texts(const ArchiveResult& r)
    {
        std::vector<std::string> out;
        for (const ArchiveLine& l : r.lines)
            out.push_back(l.text);
        return out;
    }

    // Declared before the archive, which is built from it: members are constructed in the order of
    // declaration.
    FakeJournalReader reader;
    JournalArchive archive{JournalArchiveSource{reader, FakeJournalReader::kFolder, RegionalFormats::russian()}};
};

TEST_F(ArchiveOfThreeDays, ListsNewestFirstWithTheTimeFromTheNameAndReadsNothingToList)
{
    // Checked with an assertion because the lines below index up to the fourth entry.
    ASSERT_EQ(archive.files().size(), 4u);
    EXPECT_EQ(archive.files()[0].created, at(12, 8));
    EXPECT_EQ(archive.files()[1].created, at(11, 8));
    EXPECT_EQ(archive.files()[2].created, at(10, 8));
    EXPECT_TRUE(archive.files()[0].datedByName);
    EXPECT_EQ(archive.files()[3].name, "заметки.log");
    EXPECT_FALSE(archive.files()[3].datedByName);
    // The name gives no date, so the last write stands in for it. It is the oldest of the four,
    // which puts the file at the end.
    EXPECT_EQ(archive.files()[3].created, at(5, 10));
    EXPECT_EQ(archive.caption(archive.files()[0].created), "12.12.2026 8:00:00");
    // Names and write times were enough for the list. Opening the archive on a folder of many
    // journals must not cost reading them.
    EXPECT_TRUE(reader.reads.empty());
}

TEST_F(ArchiveOfThreeDays, AChosenFileShowsItsLinesDecodedInOrder)
{
    // No text, no bounds, the all-files flag off and the position of one file. With the flag on,
    // the position is given as -1.
    const ArchiveResult r = archive.query(ArchiveQuery{"", std::nullopt, std::nullopt, false, indexOf(11)});
    EXPECT_EQ(texts(r), (std::vector<std::string>{"[11.12.2026/8:00:01] [Запуск выполнения сценария группы]",
                                                  "[11.12.2026/12:00:00] [ПОЖАРНАЯ тревога, зона Ёлочная]",
                                                  "[11.12.2026/20:15:00] [Источник:ModBus/реле 3]"}));
    EXPECT_EQ(r.lines[1].time, at(11, 12));
    EXPECT_EQ(r.filesRead, 1u);
    // The list has four files, so position 7 is past its end. The query answers with no lines
    // instead of reaching outside the list.
    EXPECT_TRUE(archive.query(ArchiveQuery{"", std::nullopt, std::nullopt, false, 7}).lines.empty());
}

TEST_F(ArchiveOfThreeDays, TheTextFilterIgnoresLetterCaseInCyrillicAndLatin)
{
    // "пожарная" is found in capitals on the 11th and in small letters on the 12th. "сценария
    // группы" is found twice on the 10th and once on the 11th. Ё has cases of its own because in
    // Windows-1251 it lies outside the run of the other letters, so folding case by a fixed offset
    // over А to Я would miss it.
    const std::pair<const char*, std::size_t> cases[] = {
        {"пожарная", 2}, {"ПОЖАРНАЯ ТРЕВОГА", 2}, {"ёлочная", 1},         {"ЁЛОЧНАЯ", 1},
        {"modbus", 1},   {"KC5120-05", 1},        {"сценария группы", 3}, {"нет такого", 0},
    };
    for (const auto& [text, count] : cases) {
        const ArchiveResult r = archive.query(ArchiveQuery{text, std::nullopt, std::nullopt, true, -1});
        EXPECT_EQ(r.lines.size(), count) << text;
    }
}

TEST_F(ArchiveOfThreeDays, ARangeAcrossFilesSelectsByTheLinesOwnTimeAndSkipsFilesOutsideIt)
{
    // From noon of the 10th to noon of the 11th, bounds included.
    const ArchiveResult r = archive.query(ArchiveQuery{"", at(10, 14, 30), at(11, 12), true, -1});
    // The first and last lines lie exactly on the bounds, 14:30:00 and 12:00:00, so both ends are
    // inclusive. The line of the 10th at 8:00:01 and that of the 11th at 20:15:00 fall out
    // although their files are read. Results run oldest first, the reverse of the file list.
    EXPECT_EQ(texts(r), (std::vector<std::string>{"[10.12.2026/14:30:00] [Источник:KC5120-05/контакт 12]",
                                                  "[10.12.2026/23:59:59] [Останов выполнения сценария группы]",
                                                  "[11.12.2026/8:00:01] [Запуск выполнения сценария группы]",
                                                  "[11.12.2026/12:00:00] [ПОЖАРНАЯ тревога, зона Ёлочная]"}));
    // The journal of the 12th begins after the range: it is not read. The undated file is,
    // since nothing tells when its lines were written.
    EXPECT_EQ(reader.reads.count(journalFileName(RegionalFormats::russian(), at(12, 8))), 0u);
    EXPECT_EQ(reader.reads["заметки.log"], 1);

    // Filter and range together.
    EXPECT_EQ(archive.query(ArchiveQuery{"сценария", at(10, 14, 30), at(11, 12), true, -1}).lines.size(), 2u);
}

TEST_F(ArchiveOfThreeDays, FilesAreReadOnceUntilTheyChangeAndAGrowingJournalIsReadAgain)
{
    const std::string newest = journalFileName(RegionalFormats::russian(), at(12, 8));
    // This query reads all the files; the next one, with another filter, has to be answered from
    // what was kept.
    archive.query(ArchiveQuery{"", std::nullopt, std::nullopt, true, -1});
    archive.query(ArchiveQuery{"тревога", std::nullopt, std::nullopt, true, -1});
    for (const auto& [name, count] : reader.reads)
        EXPECT_EQ(count, 1) << name;

    // The open journal gets a line: the next listing shows a new size and it is read again.
    reader.files[newest].bytes +=
        cp1251::fromUtf8(journalLine(RegionalFormats::russian(), at(12, 9, 3), "Новая")) + "\r\n";
    // An append moves the write time as well as the size. Neither is noticed until refresh() takes
    // a new listing.
    reader.files[newest].lastWrite = at(12, 9, 3);
    archive.refresh();
    const ArchiveResult r = archive.query(ArchiveQuery{"новая", std::nullopt, std::nullopt, true, -1});
    EXPECT_EQ(texts(r), std::vector<std::string>{"[12.12.2026/9:03:00] [Новая]"});
    EXPECT_EQ(reader.reads[newest], 2);
}

TEST_F(ArchiveOfThreeDays, AnUnreadableFileIsNamedAndTheOthersAreStillShown)
{
    // Set after the listing but before any query, so the file is listed normally and fails at its
    // first read.
    reader.files[journalFileName(RegionalFormats::russian(), at(11, 8))].unreadable = true;
    const ArchiveResult r = archive.query(ArchiveQuery{"сценария", std::nullopt, std::nullopt, true, -1});
    // Three lines hold the word; the one of the 11th is in the unreadable file, which leaves the
    // two of the 10th.
    EXPECT_EQ(r.lines.size(), 2u);
    ASSERT_EQ(r.unreadable.size(), 1u);
    EXPECT_EQ(r.unreadable[0], "журнал от 11-12-2026 создан в 8-00-00.log: Permission denied");
}

TEST_F(ArchiveOfThreeDays, ALineWithoutAStampTakesTheTimeOfTheLineBeforeIt)
{
    std::string& bytes = reader.files[journalFileName(RegionalFormats::russian(), at(10, 8))].bytes;
    // The text goes in after the first line's CR LF. The second piece has no line end of its own,
    // so it joins the 14:30 line that follows.
    bytes.insert(bytes.find("\r\n") + 2, cp1251::fromUtf8("строка без отметки\r\n[обрывок"));
    archive.refresh();
    // The range is the single second 8:00:01. The two lines without a stamp inherit it and are
    // selected. The joined line starts with a bracket but not with a stamp, so the 14:30 further
    // inside it is not taken as its time.
    const ArchiveResult r = archive.query(ArchiveQuery{"", at(10, 8, 0, 1), at(10, 8, 0, 1), false, indexOf(10)});
    EXPECT_EQ(texts(r), (std::vector<std::string>{"[10.12.2026/8:00:01] [Запуск выполнения сценария группы]",
                                                  "строка без отметки",
                                                  "[обрывок[10.12.2026/14:30:00] [Источник:KC5120-05/контакт 12]"}));
}

TEST_F(ArchiveOfThreeDays, TheExportIsUtf8WithAHeadingThatNamesTheSelection)
{
    const ArchiveQuery q{"тревога", at(11, 0), at(12, 23, 59, 59), true, -1};
    const ArchiveResult r = archive.query(q);
    // The heading, an empty line, then the lines, each ended by a bare LF where the journal files
    // use CR LF. The count is of the selected lines: one on the 11th and one on the 12th.
    EXPECT_EQ(archive.exportText(q, r), "Архив журналов: /station/Logs Recording\n"
                                        "Все журналы\n"
                                        "Период: с 11.12.2026 0:00:00 по 12.12.2026 23:59:59\n"
                                        "Текст: тревога\n"
                                        "Строк: 2\n"
                                        "\n"
                                        "[11.12.2026/12:00:00] [ПОЖАРНАЯ тревога, зона Ёлочная]\n"
                                        "[12.12.2026/9:01:00] [пожарная тревога, зона 4]\n");
    // With no range and no text the heading leaves those two rows out, and it names the one file
    // instead of saying that all journals were taken.
    const ArchiveQuery one{"", std::nullopt, std::nullopt, false, indexOf(12)};
    EXPECT_EQ(archive.exportHeading(one, archive.query(one)),
              (std::vector<std::string>{"Архив журналов: /station/Logs Recording",
                                        "Журнал: журнал от 12-12-2026 создан в 8-00-00.log", "Строк: 2"}));
}

TEST(JournalArchiveFolder, AnExportTargetInsideTheJournalFolderIsRecognised)
{
    // A plain prefix comparison is not enough: "Logs Recording2" begins with the folder's name but
    // is its neighbour. A trailing slash on the folder makes no difference, and the folder itself
    // counts as inside.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/st/Logs Recording/x.txt", "/st/Logs Recording", true},
        {"/st/Logs Recording/sub/x.pdf", "/st/Logs Recording/", true},
        {"/st/Logs Recording", "/st/Logs Recording", true},
        {"/st/Logs Recording2/x.txt", "/st/Logs Recording", false},
        {"/st/x.txt", "/st/Logs Recording", false},
        {"/home/op/x.txt", "/st/Logs Recording", false},
    };
    for (const auto& [path, folder, inside] : cases)
        EXPECT_EQ(JournalArchive::insideFolder(path, folder), inside) << path << " in " << folder;
}

// Journals the real journal writes on disk over three days, read back by the real reader.
TEST(JournalArchiveOnDisk, ReadsWhatTheJournalWroteAndChangesNothingInTheFolder)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/archive-test-XXXXXX";
    const fs::path station = mkdtemp(pattern);
    auto files = makePosixJournalFileSystem();
    FakeClock clock;
    ScriptedDialogs dialogs;
    {
        EventJournal journal(*files, clock, dialogs, station.string());
        ScenarioJournal words(journal);
        for (int day = 1; day <= 3; ++day) {
            // The clock is set before open(), which names the file by it. On the first day close()
            // meets a journal that was never opened.
            clock.time = LocalDateTime{2026, 11, day, 7, 30, 0, 0};
            journal.close();
            journal.open();
            for (int n = 0; n < 5; ++n) {
                clock.time.minute = 31 + n;
                // The dash and Ё both exist in Windows-1251, so they survive the way to the file
                // and back. The query below looks for them in small letters.
                words.sourceContact(Source::DK, n, "День " + std::to_string(day) + " — Ёж");
            }
        }
    }
    const fs::path folder = station / "Logs Recording";
    // Sizes and write times are taken after the journal's block has ended, so nothing still open
    // can change them. Comparing them again at the end shows that listing and reading left the
    // folder alone.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> before;
    for (const auto& e : fs::directory_iterator(folder))
        before[e.path().filename().string()] = {e.file_size(), e.last_write_time()};

    const auto reader = makePosixJournalReader();
    JournalArchive archive(JournalArchiveSource{*reader, folder.string(), RegionalFormats::russian()});
    archive.refresh();
    ASSERT_EQ(archive.files().size(), 3u);
    EXPECT_EQ(archive.files()[0].created, (LocalDateTime{2026, 11, 3, 7, 30, 0, 0}));
    EXPECT_TRUE(archive.files()[2].datedByName);
    const ArchiveResult all = archive.query(ArchiveQuery{"ёж", std::nullopt, std::nullopt, true, -1});
    // Three days of five lines. They come oldest first, so the front is contact 0 of day 1 at 7:31
    // and the back is contact 4 of day 3 at 7:35.
    ASSERT_EQ(all.lines.size(), 15u);
    EXPECT_EQ(all.lines.front().text, "[01.11.2026/7:31:00] [Источник:День 1 — Ёж/контакт 0]");
    EXPECT_EQ(all.lines.back().text, "[03.11.2026/7:35:00] [Источник:День 3 — Ёж/контакт 4]");
    const ArchiveResult day2 = archive.query(
        ArchiveQuery{"", LocalDateTime{2026, 11, 2, 0, 0, 0, 0}, LocalDateTime{2026, 11, 2, 23, 59, 59, 0}, true, -1});
    EXPECT_EQ(day2.lines.size(), 5u);

    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> after;
    for (const auto& e : fs::directory_iterator(folder))
        after[e.path().filename().string()] = {e.file_size(), e.last_write_time()};
    EXPECT_EQ(after, before);
    fs::remove_all(station);
}

} // namespace
} // namespace darvent
