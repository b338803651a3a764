// The settings file's text layer: the reading rules of the INI layout, the Windows-1251
// boundary, the conversions of read values, and replacing a file on disk as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/config/ini_encoding.h"
#include "core/config/ini_storage.h"
#include "core/config/moment_text.h"
#include "core/config/setting_values.h"
#include "settings_fakes.h"

namespace darvent {
namespace {

// Parses the fixture afresh for each test, so a test may change its document without touching the
// next one. The raw bytes stay beside the parsed form, which lets a test compare the written text
// with the input byte for byte.
class FixtureDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = readBytes(fixturePath("station_fixture.ini"));
        // A fatal failure in SetUp keeps the test body from running, so a missing or empty fixture
        // shows up here and not as a long list of wrong values.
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
        // std::nullopt stands for a key or section that is absent, which value() reports
        // differently from a key whose value is empty.
        std::optional<std::string> expected;
    };
    // The file holds Windows-1251 bytes and these literals are UTF-8, so a match also proves that
    // value() converts on the way out and that lookups convert on the way in. The trailing blank
    // in "Comment " still finds the key: blanks around a name do not count in a lookup.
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
    // With a third argument, an absent key gives that text in place of std::nullopt. A settings
    // load relies on this: the text then goes through the same conversions as a stored value.
    EXPECT_EQ(doc.value("NameDevice", "Name_ZB7", kReadErrorDefault), "Ошибка чтения");
}

// Holds because the fixture has CR LF after its lines, the last one included. Saving the fixture
// with LF line ends would break this test, since serialize() writes CR LF whatever it read.
TEST_F(FixtureDocument, WritesBackUnchangedWhenNothingChanges) { EXPECT_EQ(doc.serialize(), bytes); }

TEST(IniDocument, LineEndsOfEitherKindAndNoFinalLineEnd)
{
    // The input mixes a bare LF, two CR LF and a last line without any end. Reading takes each of
    // them; writing evens them out to CR LF and closes the last line too.
    const auto doc = IniDocument::parse("[a]\nk=1\r\n[b]\r\nk=2");
    EXPECT_EQ(doc.value("a", "k"), "1");
    EXPECT_EQ(doc.value("b", "k"), "2");
    EXPECT_EQ(doc.serialize(), "[a]\r\nk=1\r\n[b]\r\nk=2\r\n");
}

TEST(IniDocument, LongValuesAreReadUpTo2047Characters)
{
    // 3000 characters lie well above the limit and 2047 exactly on it. The long value is in quotes
    // and still comes back as 2047 x's without a quote, so the opening quote uses up none of the
    // limit.
    const std::string longValue(3000, 'x');
    const auto doc = IniDocument::parse("[s]\r\nk=\"" + longValue + "\"\r\nj=" + std::string(2047, 'y') + "\r\n");
    EXPECT_EQ(doc.value("s", "k"), std::string(2047, 'x'));
    EXPECT_EQ(doc.value("s", "j"), std::string(2047, 'y'));
}

TEST(IniDocument, WritingKeepsPlacesAndAppendsLikeKeyByKeyWriting)
{
    // The blank lines matter here: one closes [Volue] and one closes [A], so the expected text
    // shows which of them survive an insertion and an erased section.
    IniDocument doc = IniDocument::parse("; head\r\n[Volue]\r\nTrackBar1.Position=3\r\nother=1\r\n\r\n"
                                         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    doc.write("volue", "trackbar1.position", "7"); // in place, spelling kept
    doc.write("Volue", "added", "8");              // after the last key line, before the blank
    doc.eraseSection("A");                         // erased sections go ...
    doc.write("A", "x", "9");                      // ... to the end when written anew
    // A section the document does not have is created at the end, after whatever the earlier
    // writes put there. This write comes after that of [A], so [New] is last.
    doc.write("New", "k", "v");
    // [B] had no blank line after it in the input. The writer puts one before each section it
    // appends, so a file keeps its spacing however many sections are written anew.
    EXPECT_EQ(doc.serialize(), "; head\r\n[Volue]\r\nTrackBar1.Position=7\r\nother=1\r\nadded=8\r\n\r\n"
                               "[B]\r\ny=2\r\n\r\n[A]\r\nx=9\r\n\r\n[New]\r\nk=v\r\n");
    // Names come in file order and in the spelling of the header line: writing to "volue" left
    // "Volue" as it was.
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Volue", "B", "A", "New"}));
}

TEST(IniDocument, ErasingRemovesEveryOccurrenceOfTheSection)
{
    // [P] and [p] are one section, since names compare without case. Were just the first block
    // removed, the lookup of file7 would still find "old" in the second one.
    IniDocument doc = IniDocument::parse("[P]\r\nfile1=a\r\n[Q]\r\nk=1\r\n[p]\r\nfile1=old\r\nfile7=old\r\n");
    doc.eraseSection("P");
    doc.write("P", "file1", "new");
    EXPECT_EQ(doc.value("P", "file1"), "new");
    EXPECT_EQ(doc.value("P", "file7"), std::nullopt);
}

TEST(IniDocument, WrittenValuesReadBackExactly)
{
    // Values that a plain writer would lose. The reader drops outer blanks and one pair of quotes,
    // so "  blanks around  " and "\"quoted\"" survive only if the writer protects them with a pair
    // of its own. "a=b=c" checks that the first equals sign ends the name.
    const std::string values[] = {
        "plain", "  blanks around  ", "\"quoted\"", "'single'", "\"", "", "a=b=c", "[not a section]", "Зал «Главный»",
    };
    IniDocument doc;
    for (const auto& v : values) {
        // The same key is written on each pass, so the new value must also replace the former one
        // completely, whatever quoting that one needed.
        doc.write("S", "k", v);
        // Parsing the written text again is the point: asking the same document would not pass
        // through the quoting rules at all.
        const auto reread = IniDocument::parse(doc.serialize());
        EXPECT_EQ(reread.value("S", "k"), v) << v;
    }
}

TEST(IniDocument, LineBreaksInAValueCannotForgeKeysOrSections)
{
    IniDocument doc;
    // A raw line break would end the value, and the reader would then take the rest for a section
    // header and a key of its own.
    doc.write("NameDevice", "Name_ZB1", "Hall\r\n[DriveZB]\r\nDriveZB1=255");
    const auto reread = IniDocument::parse(doc.serialize());
    EXPECT_FALSE(reread.hasSection("DriveZB"));
    // CR and LF each turn into one blank, which is why there are two blanks at each former break.
    // The text stays on one line and nothing of it is dropped.
    EXPECT_EQ(reread.value("NameDevice", "Name_ZB1"), "Hall  [DriveZB]  DriveZB1=255");
}

TEST(IniDocument, CharactersTheCodePageLacksAreWrittenAsQuestionMarks)
{
    IniDocument doc;
    // Two characters of three UTF-8 bytes each become two question marks: the replacement counts
    // characters, not bytes.
    doc.write("PlayList", "file1", "/msg/警報.mp3");
    EXPECT_EQ(doc.serialize(), "[PlayList]\r\nfile1=/msg/??.mp3\r\n");
}

TEST(SettingValues, ConversionsAndTheirMessages)
{
    // The two results are separate because the conversions accept different texts: a word can be a
    // flag but no number, and a number too big for an int still counts as a flag.
    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<bool> boolean;
    };
    // A flag is false for zero in any spelling, as in "000", and true for another whole number,
    // negative ones too. The words true and false count without case. The smallest int is written
    // as -2147483647 - 1 because 2147483648 does not fit an int before the minus sign is applied.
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
    // Each message quotes the text as it was read, so a missing key, which reads as the default
    // text, is recognizable in the message as well.
    EXPECT_EQ(toInteger("Ошибка чтения").error, "'Ошибка чтения' is not a valid integer value");
    EXPECT_EQ(toBoolean("maybe").error, "'maybe' is not a valid boolean value");
    EXPECT_EQ(toTime(":").error, "':' is not a valid time");
    // An empty error is the sign of success.
    EXPECT_TRUE(toInteger("5").error.empty());
}

TEST(SettingValues, ReCreationTimes)
{
    struct Case {
        const char* text;
        std::optional<TimeOfDay> time;
    };
    // Two or three parts are accepted, and missing seconds count as 0. Hours end at 23 and minutes
    // at 59, so "24:00" fails instead of becoming midnight of the next day. "Ошибка чтения:00" is
    // what joining the halves gives when the hours key is absent.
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
    // Unreadable text and an absent key give the same result, the caller's fallback, and no error
    // comes back to stop a load. The readable Count below shows that the fallback is not used when
    // a number is there.
    EXPECT_EQ(readLenientInteger(doc, "Volue", "trackbar1.position", 5), 5);
    EXPECT_EQ(readLenientInteger(doc, "ItemsCount", "Count", 0), 3);
    EXPECT_EQ(readLenientInteger(doc, "ItemsCount", "Missing", 0), 0);
}

// The encoding is decided on the whole file: valid UTF-8 with something above ASCII (or a
// byte order mark) is UTF-8, anything else Windows-1251 as the station writes it.
TEST(IniEncodingTest, DecidesOnTheWholeFile)
{
    // The same bytes serve as input of the Windows-1251 case and as expected output of the UTF-8
    // cases, so both ways of storing the file must meet in one result.
    const std::string cyrillic1251 = cp1251::fromUtf8("[NameDevice]\r\nName_ZB1=Вестибюль\r\n");
    struct Case {
        const char* name;
        std::string bytes;
        IniEncoding encoding;
        std::string asWindows1251;
        // Where characters were replaced by "?", in file order; empty when nothing was lost.
        std::vector<std::string> lossy;
    };
    const Case cases[] = {
        {"ASCII",
         "[Volue]\r\ntrackbar1.position=3\r\n",
         IniEncoding::Windows1251,
         "[Volue]\r\ntrackbar1.position=3\r\n",
         {}},
        {"empty", "", IniEncoding::Windows1251, "", {}},
        {"Windows-1251 Cyrillic", cyrillic1251, IniEncoding::Windows1251, cyrillic1251, {}},
        // "Рђ" in Windows-1251 is D0 82, a valid UTF-8 pair on its own ("Ђ"); the rest of the
        // file is not UTF-8, so the file stays Windows-1251.
        {"a short UTF-8-looking pair in a Windows-1251 file",
         cp1251::fromUtf8("[a]\r\nx=Рђ\r\ny=Склад\r\n"),
         IniEncoding::Windows1251,
         cp1251::fromUtf8("[a]\r\nx=Рђ\r\ny=Склад\r\n"),
         {}},
        {"UTF-8", "[NameDevice]\r\nName_ZB1=Вестибюль\r\n", IniEncoding::Utf8, cyrillic1251, {}},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF[NameDevice]\r\nName_ZB1=Вестибюль\r\n",
         IniEncoding::Utf8,
         cyrillic1251,
         {}},
        {"a byte order mark alone with ASCII",
         "\xEF\xBB\xBF[Volue]\r\nx=1\r\n",
         IniEncoding::Utf8,
         "[Volue]\r\nx=1\r\n",
         {}},
        {"a byte order mark before bytes that are not UTF-8",
         "\xEF\xBB\xBF[a]\r\nx=\xC2\xE5\r\n",
         IniEncoding::Windows1251,
         "\xEF\xBB\xBF[a]\r\nx=\xC2\xE5\r\n",
         {}},
        {"characters without a Windows-1251 form",
         "; заметка 🙂\n[Имя 🔥]\nключ=見る\nkey2=ok\n[b]\n  k3 = x🙂\nпросто текст "
         "😀\n",
         IniEncoding::Utf8,
         cp1251::fromUtf8("; заметка ?\n[Имя ?]\nключ=??\nkey2=ok\n[b]\n  k3 = x?\nпросто текст ?\n"),
         {"строка 1", "[Имя 🔥]", "[Имя 🔥] ключ", "[b] k3", "строка 7"}},
        {"a cut UTF-8 sequence at the end", "x=Вест\xD0", IniEncoding::Windows1251, "x=Вест\xD0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedIni d = decodeIni(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding);
        EXPECT_EQ(d.bytes, c.asWindows1251);
        // The order counts as well as the content, because the places are compared as a list.
        EXPECT_EQ(d.lossyPlaces, c.lossy);
    }
}

TEST(IniEncodingTest, StrictUtf8)
{
    // The encoding decision rests on this check, so near misses must fail. C0 AF would decode to
    // 2F, which has a one-byte form; F4 90 80 80 would be U+110000, just past the end of Unicode;
    // C2 needs a byte from 80 to BF after it, and E5 is not one.
    const std::pair<const char*, bool> cases[] = {
        {"plain", true},
        {"\xD0\x92", true},          // В
        {"\xF0\x9F\x99\x82", true},  // 🙂
        {"\xC0\xAF", false},         // overlong "/"
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xC2\xE5", false},         // "Вх" in Windows-1251
        {"\x80", false},             // a lone continuation byte
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(isValidUtf8(bytes), valid) << bytes;
}

// Replacing files on disk.
class DiskStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("Config.ini");
        // The mode set next, 0640, is not what a new file usually gets, so a replacement that
        // forgot to carry the permissions over would be noticed.
        writeBytes(path, old);
        ::chmod(path.c_str(), 0640);
    }
    // Lists names to reveal temporary files left behind. The order of a directory iterator is
    // unspecified, so a caller that expects several names has to sort them first.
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
    // st_mode also holds the file type; the mask leaves the permission bits and the special bits
    // beside them.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Config.ini"});
}

// Checks that writable() foretells replace(): both must refuse with the same reason. The kernel
// exempts root from mode bits, so run these cases as an ordinary user.
TEST_F(DiskStorage, RefusalsSayWhyInRussianAndLeaveTheOldFile)
{
    std::filesystem::create_directory(dir.file("Folder.ini"));
    struct Case {
        const char* name;
        std::string target;
        std::string chmodPath; // made read-only for the case
        mode_t mode;
        const char* reason;
    };
    // A writable file in a read-only folder is refused too, so the rights of the folder count as
    // much as those of the file.
    const Case cases[] = {
        {"read-only file", path, path, 0444, "нет прав на запись"},
        {"read-only folder", path, dir.path().string(), 0555, "нет прав на запись"},
        {"new file in a read-only folder", dir.file("other.ini"), dir.path().string(), 0555, "нет прав на запись"},
        {"missing folder", dir.file("missing/Config.ini"), "", 0, "папка не существует"},
        {"a folder of that name", dir.file("Folder.ini"), "", 0, "это папка, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before {};
        if (!c.chmodPath.empty()) {
            ::stat(c.chmodPath.c_str(), &before);
            ::chmod(c.chmodPath.c_str(), c.mode);
        }
        // Both calls run while the mode is changed. It is put back before the expectations, so a
        // failing case cannot leave a read-only folder to the next case or to the cleanup.
        const StorageOutcome can = storage.writable(c.target);
        const StorageOutcome replaced = storage.replace(c.target, "new");
        if (!c.chmodPath.empty())
            ::chmod(c.chmodPath.c_str(), before.st_mode & 07777);
        EXPECT_FALSE(can.ok());
        EXPECT_EQ(can.failure, c.reason);
        EXPECT_FALSE(replaced.ok());
        EXPECT_EQ(replaced.failure, c.reason);
        EXPECT_EQ(readBytes(path), old);
    }
    auto entries = folderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Config.ini", "Folder.ini"}));
}

TEST(DiskStorageReasons, SystemErrorsInTheOperatorsWords)
{
    // Two pairs of error numbers share one text each, because they ask the same of the operator.
    // ENOENT names the folder: for a write, a missing file is no error but a missing folder is.
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "нет места на диске"},
        {EACCES, "нет прав на запись"},
        {EPERM, "нет прав на запись"},
        {EROFS, "файловая система только для чтения"},
        {ENOENT, "папка не существует"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(DiskIniStorage::reasonOf(error), text) << error;
    // Anything else still names the error rather than saying nothing.
    EXPECT_NE(DiskIniStorage::reasonOf(ETXTBSY).find(std::to_string(ETXTBSY)), std::string::npos);
}

// Whatever stands under the name, a read ends at once with the bytes or with why not: a pipe
// must not hold the station, a device must not fill its memory.
TEST_F(DiskStorage, OddFilesAreRefusedWithoutBlockingOrGrowing)
{
    const std::string folder = dir.file("Folder.ini");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.file("Fifo.ini");
    // Opening a pipe for reading blocks until somebody opens it for writing, and here nobody does.
    // A plain open would therefore hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.file("Zero.ini");
    // A link to an endless device: the type has to be judged behind the link, and reading until
    // the end would never finish.
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string large = dir.file("Large.ini");
    writeBytes(large, "[Volue]\r\n");
    // Growing the file this way adds zero bytes without writing them one by one. One byte over the
    // bound must be refused and exactly the bound, below, must still be read.
    std::filesystem::resize_file(large, kMaxSettingsFileBytes + 1);
    const std::string atBound = dir.file("Bound.ini");
    writeBytes(atBound, "[Volue]\r\n");
    std::filesystem::resize_file(atBound, kMaxSettingsFileBytes);

    struct Case {
        std::string path;
        const char* failure; // empty: it reads
    };
    const Case cases[] = {
        {folder, "это папка, а не файл"},           {fifo, "это канал (FIFO), а не файл"},
        {zero, "это устройство, а не файл"},        {large, "файл больше 4 МиБ — это не файл настроек"},
        {dir.file("absent.ini"), "файл не найден"}, {atBound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The read runs on its own thread so that the test can give up waiting for it.
        auto reading = std::async(std::launch::async, [&] { return storage.readFile(c.path); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a read blocked on the pipe go, so the test ends and says so.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the read blocked";
            // Leaving the pass destroys the future, and a future from std::async waits for its
            // thread. The pipe must be released before this, or the test would hang right here.
            continue;
        }
        const IniRead read = reading.get();
        EXPECT_EQ(read.failure, c.failure);
        // The outcome is either bytes or a reason, not both and not neither.
        EXPECT_EQ(read.bytes.has_value(), std::string(c.failure).empty());
        if (read.bytes) {
            EXPECT_EQ(read.bytes->size(), kMaxSettingsFileBytes);
        }
    }
}

TEST_F(DiskStorage, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte)
{
    // The file size limit makes the write fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, because an ordinary process may raise it again up to the
    // hard one.
    small.rlim_cur = 4096;
    // A write beyond 4096 bytes now fails with EFBIG; with SIGXFSZ ignored, the signal does not
    // end the process. The limit holds for the whole process, so it is lifted again right after
    // the one call under test.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes do not fit under the limit of 4096, so a part can reach the disk before the
    // failure. That part must not show up in the old file or beside it.
    const StorageOutcome replaced = storage.replace(path, std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.failure, "файл слишком велик для этой файловой системы");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"Config.ini"});
}

TEST_F(DiskStorage, ALinkedFileIsReplacedThroughTheLink)
{
    const std::string link = dir.file("Link.ini");
    std::filesystem::create_symlink(path, link);
    // Renaming a new file over the link would put a plain file in its place and leave the target
    // with the old content. The two checks below tell these apart.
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
    // read() gives std::nullopt for an absent file and no reason; readFile() is the call that says
    // why.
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
    // One struct serves both tables, so "date" holds the text of a time in the second one. The
    // pointers refer to the two local formats above, which outlive the tables.
    struct Case {
        const RegionalFormats* formats;
        const char* date;
        std::optional<LocalDateTime> expected;
    };
    // The order of day and month comes from the format: "11.12.2023" and "12/11/2023" are the same
    // day. A two-digit year 24 means 2024. 2023 has no 29 February, and a missing year or a month
    // in letters is refused, not guessed.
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
    // A time alone is placed on 30 December 1899. 9 PM becomes hour 21 and 12 AM hour 0, but the
    // PM mark is refused under a format that has none.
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
