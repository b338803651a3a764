// The settings file's text layer: the reading rules of the INI layout, the Windows-1251
// boundary, the conversions of read values, and replacing a file on disk as a whole.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/config/ini_storage.h"
#include "core/config/moment_text.h"
#include "core/config/setting_values.h"
#include "settings_fakes.h"

namespace darvent {
namespace {

class FixtureDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = readBytes(fixturePath("station_fixture.ini"));
        ASSERT_FALSE(bytes.empty());
        doc = IniDocument::parse(bytes);
    }
    std::string bytes;
    IniDocument doc;
};

TEST_F(FixtureDocument, ReadsAsTheRulesSay)
{
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"TimeDelLogs", "SetTimeDelLogs", "45"}, // names in other case, blanks around
        {"NameDevice", "Name_ZB1", "Вестибюль"}, // the first of two counts
        {"namedevice", "NAME_ZB2", "  Зал 2  "}, // one pair of quotes, inner blanks stay
        {"NameDevice", "Name_ZB3", "Склад"},     // single quotes
        {"Control", "Control_ZB2", "TRUE"},
        {"Set_N_Rele_ModBus", "Set_N_Rele_step3", "13"},
        {"operator NOTES", "ТЕЛЕФОН", "+7 (495) 000-00-00"}, // Cyrillic names without case either
        {"PlayList", "file1", "C:\\Messages\\Пожар.mp3"},
        {"Form info", "Form caption", "Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.7]"},
        {"NameDevice", "Name_ZB7", std::nullopt},
        {"NameDevice", "Comment ", "удаляется при сохранении"},
        {"No such section", "Name_ZB1", std::nullopt},
        {"Time", "Write time", "9:05:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(doc.value("NameDevice", "Name_ZB7", kReadErrorDefault), "Ошибка чтения");
}

TEST_F(FixtureDocument, WritesBackUnchangedWhenNothingChanges) { EXPECT_EQ(doc.serialize(), bytes); }

TEST(IniDocument, LineEndsOfEitherKindAndNoFinalLineEnd)
{
    const auto doc = IniDocument::parse("[a]\nk=1\r\n[b]\r\nk=2");
    EXPECT_EQ(doc.value("a", "k"), "1");
    EXPECT_EQ(doc.value("b", "k"), "2");
    EXPECT_EQ(doc.serialize(), "[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
}

TEST(IniDocument, LongValuesAreReadUpTo2047Characters)
{
    const std::string longValue(3000, 'x');
    const auto doc = IniDocument::parse("[s]\r\nk=\"" + longValue + "\"\r\nj=" + std::string(2047, 'y') + "\r\n");
    EXPECT_EQ(doc.value("s", "k"), std::string(2047, 'x'));
    EXPECT_EQ(doc.value("s", "j"), std::string(2047, 'y'));
}

TEST(IniDocument, WritingKeepsPlacesAndAppendsLikeKeyByKeyWriting)
{
    IniDocument doc = IniDocument::parse("; head\r\n[Volue]\r\nTrackBar1.Position=3\r\nother=1\r\n\r\n"
                                         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    doc.write("volue", "trackbar1.position", "7"); // in place, spelling kept
    doc.write("Volue", "added", "8");              // after the last key line, before the blank
    doc.eraseSection("A");                         // erased sections go ...
    doc.write("A", "x", "9");                      // ... to the end when written anew
    doc.write("New", "k", "v");
    EXPECT_EQ(doc.serialize(), "; head\r\n[Volue]\r\nTrackBar1.Position=7\r\nother=1\r\nadded=8\r\n\r\n"
                               "[B]\r\ny=2\r\n\r\n[A]\r\nx=9\r\n\r\n[New]\r\nk=v\r\n");
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Volue", "B", "A", "New"}));
}

TEST(IniDocument, ErasingRemovesEveryOccurrenceOfTheSection)
{
    IniDocument doc = IniDocument::parse("[P]\r\nfile1=a\r\n[Q]\r\nk=1\r\n[p]\r\nfile1=old\r\nfile7=old\r\n");
    doc.eraseSection("P");
    doc.write("P", "file1", "new");
    EXPECT_EQ(doc.value("P", "file1"), "new");
    EXPECT_EQ(doc.value("P", "file7"), std::nullopt);
}

TEST(IniDocument, WrittenValuesReadBackExactly)
{
    const std::string values[] = {
        "plain", "  blanks around  ", "\"quoted\"", "'single'", "\"", "", "a=b=c", "[not a section]", "Зал «Главный»",
    };
    IniDocument doc;
    for (const auto& v : values) {
        doc.write("S", "k", v);
        const auto reread = IniDocument::parse(doc.serialize());
        EXPECT_EQ(reread.value("S", "k"), v) << v;
    }
}

TEST(IniDocument, LineBreaksInAValueCannotForgeKeysOrSections)
{
    IniDocument doc;
    doc.write("NameDevice", "Name_ZB1", "Hall\r\n[DriveZB]\r\nDriveZB1=255");
    const auto reread = IniDocument::parse(doc.serialize());
    EXPECT_FALSE(reread.hasSection("DriveZB"));
    EXPECT_EQ(reread.value("NameDevice", "Name_ZB1"), "Hall  [DriveZB]  DriveZB1=255");
}

TEST(IniDocument, CharactersTheCodePageLacksAreWrittenAsQuestionMarks)
{
    IniDocument doc;
    doc.write("PlayList", "file1", "/msg/警報.mp3");
    EXPECT_EQ(doc.serialize(), "[PlayList]\r\nfile1=/msg/??.mp3\r\n");
}

TEST(SettingValues, ConversionsAndTheirMessages)
{
    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };
    const Case cases[] = {
        {"0", 0, false},
        {"1", 1, true},
        {"-1", -1, true},
        {"+7", 7, true},
        {"120", 120, true},
        {"000", 0, false},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", std::nullopt, true}, // too big for a number, still a number for a flag
        {"True", std::nullopt, true},
        {"fALSE", std::nullopt, false},
        {"Ошибка чтения", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"- 1", std::nullopt, std::nullopt},
        {"yes", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(parseBoolean(c.text), c.boolean) << c.text;
    }
    EXPECT_EQ(toInteger("Ошибка чтения").error, "'Ошибка чтения' is not a valid integer value");
    EXPECT_EQ(toBoolean("maybe").error, "'maybe' is not a valid boolean value");
    EXPECT_EQ(toTime(":").error, "':' is not a valid time");
    EXPECT_TRUE(toInteger("5").error.empty());
}

TEST(SettingValues, ReCreationTimes)
{
    struct Case {
        const char* text;
        std::optional<TimeOfDay> time;
    };
    const Case cases[] = {
        {"00:00", TimeOfDay{0, 0, 0}},
        {"7:05", TimeOfDay{7, 5, 0}},
        {"23:59:59", TimeOfDay{23, 59, 59}},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {":", std::nullopt},
        {"12:", std::nullopt},
        {"Ошибка чтения:00", std::nullopt},
        {"12", std::nullopt},
        {"1:2:3:4", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTime(c.text), c.time) << c.text;
}

TEST(SettingValues, LenientKeysFallBackSilently)
{
    const auto doc = IniDocument::parse("[Volue]\r\ntrackbar1.position=abc\r\n[ItemsCount]\r\nCount=3\r\n");
    EXPECT_EQ(readLenientInteger(doc, "Volue", "trackbar1.position", 5), 5);
    EXPECT_EQ(readLenientInteger(doc, "ItemsCount", "Count", 0), 3);
    EXPECT_EQ(readLenientInteger(doc, "ItemsCount", "Missing", 0), 0);
}

// Replacing files on disk.
class DiskStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("Config.ini");
        writeBytes(path, old);
        ::chmod(path.c_str(), 0640);
    }
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        return out;
    }
    TempDir dir;
    DiskIniStorage storage;
    std::string path;
    const std::string old = "[Volue]\r\ntrackbar1.position=4\r\n";
};

TEST_F(DiskStorage, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    ASSERT_TRUE(storage.writable(path));
    ASSERT_TRUE(storage.replace(path, "[Volue]\r\ntrackbar1.position=9\r\n"));
    EXPECT_EQ(readBytes(path), "[Volue]\r\ntrackbar1.position=9\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Config.ini"});
}

TEST_F(DiskStorage, ReadOnlyFileOrFolderOrMissingFolderRefuseAndLeaveTheOldFile)
{
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(storage.writable(path));
    EXPECT_FALSE(storage.replace(path, "new"));
    EXPECT_EQ(readBytes(path), old);
    ::chmod(path.c_str(), 0640);

    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(storage.writable(path));
    EXPECT_FALSE(storage.replace(path, "new"));
    EXPECT_FALSE(storage.replace(dir.file("other.ini"), "new"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(readBytes(path), old);

    EXPECT_FALSE(storage.writable(dir.file("missing/Config.ini")));
    EXPECT_FALSE(storage.replace(dir.file("missing/Config.ini"), "new"));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Config.ini"});
}

TEST_F(DiskStorage, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte)
{
    // The file size limit makes the write fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool replaced = storage.replace(path, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Config.ini"});
}

TEST_F(DiskStorage, ALinkedFileIsReplacedThroughTheLink)
{
    const std::string link = dir.file("Link.ini");
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(storage.replace(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(path), "new");
}

TEST_F(DiskStorage, NewFileInAWritableFolder)
{
    const std::string fresh = dir.file("объект1.ini");
    EXPECT_FALSE(storage.exists(fresh));
    ASSERT_TRUE(storage.replace(fresh, "[a]\r\n"));
    EXPECT_TRUE(storage.exists(fresh));
    EXPECT_EQ(storage.read(fresh), "[a]\r\n");
    EXPECT_EQ(storage.read(dir.file("absent.ini")), std::nullopt);
}

} // namespace
} // namespace darvent

namespace darvent {
namespace {

TEST(MomentText, DatesAndTimesInTheRegionalOrder)
{
    RegionalFormats us;
    us.shortDate = "M/d/yyyy";
    us.longTime = "h:mm:ss AP";
    const RegionalFormats ru = RegionalFormats::russian();
    struct Case {
        const RegionalFormats* formats;
        const char* date;
        std::optional<LocalDateTime> expected;
    };
    const Case dates[] = {
        {&ru, "11.12.2023", LocalDateTime{2023, 12, 11, 0, 0, 0, 0}},
        {&ru, "29.02.2023", std::nullopt},
        {&ru, "1.2.24", LocalDateTime{2024, 2, 1, 0, 0, 0, 0}},
        {&us, "12/11/2023", LocalDateTime{2023, 12, 11, 0, 0, 0, 0}},
        {&ru, "11.12", std::nullopt},
        {&ru, "11 дек 2023", std::nullopt},
    };
    for (const auto& c : dates)
        EXPECT_EQ(parseRegionalDate(*c.formats, c.date), c.expected) << c.date;
    const Case times[] = {
        {&ru, "9:05:07", LocalDateTime{1899, 12, 30, 9, 5, 7, 0}},
        {&us, "9:05:07 PM", LocalDateTime{1899, 12, 30, 21, 5, 7, 0}},
        {&us, "12:00:00 AM", LocalDateTime{1899, 12, 30, 0, 0, 0, 0}},
        {&ru, "9:05:07 PM", std::nullopt},
        {&ru, "24:00:00", std::nullopt},
    };
    for (const auto& c : times)
        EXPECT_EQ(parseRegionalTime(*c.formats, c.date), c.expected) << c.date;
}

} // namespace
} // namespace darvent
