// Regional formats from Qt locales: Russian exactly, others their own patterns with
// seconds and without a time zone, as the journal names files with them; where no region is
// chosen (C, POSIX) the Russian ones, the time category found the way the C library finds it.
#include <gtest/gtest.h>

#include <QDate>

#include <map>

#include "core/journal/event_journal.h"
#include "platform/locale/locale_formats.h"

namespace darvent {
namespace {

// Day 11 and month 12 differ, so a swapped order shows. Second 7 puts "07" into the time text,
// where neither hour 21 (or 9 PM) nor minute 05 can produce it by chance.
const LocalDateTime kMoment{2023, 12, 11, 21, 5, 7, 0};

TEST(LocaleFormats, RussianIsExactlyDayMonthYearAndHourWithoutLeadingZero)
{
    const RegionalFormats ru = regionalFormatsOf(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.shortDate, "dd.MM.yyyy");
    EXPECT_EQ(ru.longTime, "H:mm:ss");
    // Dots and colons of the patterns turn into hyphens in the name: 11.12.2023 and 9:05:07 become
    // 11-12-2023 and 9-05-07.
    EXPECT_EQ(journalFileName(ru, LocalDateTime{2023, 12, 11, 9, 5, 7, 0}),
              "журнал от 11-12-2023 создан в 9-05-07.log");
}

TEST(LocaleFormats, OtherLocalesKeepTheirOwnPatternsWithSecondsAndNoZone)
{
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Japanese, QLocale::Japan)}) {
        const RegionalFormats f = regionalFormatsOf(locale);
        const std::string name = locale.name().toStdString();
        // The date pattern must be Qt's own string unchanged. The next check compares the rendered
        // date with Qt's rendering of the same day, so no locale's text is spelled out here.
        EXPECT_EQ(f.shortDate, locale.dateFormat(QLocale::ShortFormat).toStdString()) << name;
        EXPECT_EQ(f.date(kMoment), locale.toString(QDate(2023, 12, 11), QLocale::ShortFormat).toStdString()) << name;
        const std::string time = f.time(kMoment);
        EXPECT_NE(time.find("07"), std::string::npos) << name << " " << time;
        // No zone: the text is the same whatever zone the machine runs in.
        EXPECT_EQ(f.longTime.find('t'), std::string::npos) << name << " " << f.longTime;
    }
    const RegionalFormats us = regionalFormatsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.date(kMoment), "12/11/23");
    // A slash would split the name into directories, so the 12/11/23 of the US date must not reach
    // it as it stands.
    EXPECT_EQ(journalFileName(us, kMoment).find('/'), std::string::npos);
}

TEST(LocaleFormats, NoRegionChosenGivesTheRussianFormats)
{
    // The last name has no known language. Qt answers it with its C locale, so it ends in the same
    // formats as C and POSIX.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "POSIX.UTF-8", "xx_YY.UTF-8"}) {
        const RegionalFormats f = regionalFormatsOf(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(f, RegionalFormats::russian()) << name;
    }
    EXPECT_EQ(regionalFormatsOf(QLocale::c()), RegionalFormats::russian());
}

// The process's own environment, set for one case and put back afterwards.
class TimeLocaleEnvironment : public ::testing::Test {
protected:
    // A variable a case sets has to be listed here; one left out would be neither saved nor
    // cleared, and setOnly would ignore it silently.
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC", "LANG"};

    void SetUp() override
    {
        for (const char* v : kVariables)
            if (qEnvironmentVariableIsSet(v))
                m_saved[v] = qgetenv(v);
    }
    void TearDown() override
    {
        // Clearing comes first, so a variable that a case set but that did not exist before the
        // test is gone too; only then do the saved ones return.
        setOnly({});
        for (const auto& [v, value] : m_saved)
            qputenv(v.c_str(), value);
    }

    // Exactly these variables set (others of kVariables unset).
    void setOnly(const std::map<std::string, std::string>& values)
    {
        // Runs over the fixed list, not over the given values, so settings of the previous case
        // are removed. A value given as "" is set to empty, not unset, which the LC_ALL="" case
        // needs.
        for (const char* v : kVariables) {
            const auto it = values.find(v);
            if (it != values.end())
                qputenv(v, QByteArray::fromStdString(it->second));
            else
                qunsetenv(v);
        }
    }

    std::map<std::string, QByteArray> m_saved;
};

TEST_F(TimeLocaleEnvironment, JournalNamesAndLinesFollowTheTimeCategoryAndNoRegionIsRussian)
{
    // Day 14 cannot be taken for a month, and hour 1 shows how each locale writes it: 1-36-42,
    // 1-36-42 AM and 01-36-42.
    const LocalDateTime t{2026, 12, 14, 1, 36, 42, 0};
    const std::string ru = "журнал от 14-12-2026 создан в 1-36-42.log";
    const std::string ruLine = "[14.12.2026/1:36:42] [x]";
    const std::string us = "журнал от 12-14-26 создан в 1-36-42 AM.log";
    const std::string de = "журнал от 14-12-26 создан в 01-36-42.log";
    const struct {
        std::map<std::string, std::string> environment;
        std::string timeLocale;
        std::string fileName;
    } cases[] = {
        {{}, "C", ru},
        {{{"LANG", "C"}}, "C", ru},
        {{{"LANG", "POSIX"}}, "POSIX", ru},
        {{{"LANG", "C.UTF-8"}}, "C.UTF-8", ru},
        {{{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "C.UTF-8"}}, "C.UTF-8", ru},
        {{{"LANG", "ru_RU.UTF-8"}}, "ru_RU.UTF-8", ru},
        {{{"LANG", "en_US.UTF-8"}}, "en_US.UTF-8", us},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE.UTF-8", de},
        // LC_TIME before LANG, LC_ALL before both; the language of messages does not count.
        {{{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "C.UTF-8"}}, "de_DE.UTF-8", de},
        {{{"LC_TIME", "C"}, {"LANG", "de_DE.UTF-8"}}, "C", ru},
        {{{"LC_TIME", "ru_RU.UTF-8"}, {"LANG", "C"}}, "ru_RU.UTF-8", ru},
        {{{"LC_ALL", "C.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "C.UTF-8", ru},
        {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "C"}}, "en_US.UTF-8", us},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_NUMERIC", "en_US.UTF-8"}, {"LANG", "C.UTF-8"}}, "C.UTF-8", ru},
    };
    for (const auto& c : cases) {
        // The cases share one process, so both functions below must follow the environment as it
        // is at the call; a result kept from an earlier case would fail here.
        setOnly(c.environment);
        std::string label;
        for (const auto& [v, value] : c.environment)
            label += v + "=" + value + " ";
        EXPECT_EQ(timeLocaleName().toStdString(), c.timeLocale) << label;
        const RegionalFormats f = systemRegionalFormats();
        EXPECT_EQ(journalFileName(f, t), c.fileName) << label;
        // The file name hides the separators, as '.' and ':' both become '-'. The Russian cases
        // therefore also compare the whole structure and a journal line, where the separators
        // remain.
        if (c.fileName == ru) {
            EXPECT_EQ(f, RegionalFormats::russian()) << label;
            EXPECT_EQ(journalLine(f, t, "x"), ruLine) << label;
        }
    }
}

} // namespace
} // namespace darvent
