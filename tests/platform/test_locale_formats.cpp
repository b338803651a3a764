// Regional formats from Qt locales: Russian exactly, others their own patterns with
// seconds and without a time zone, as the journal names files with them.
#include <gtest/gtest.h>

#include <QDate>

#include "core/journal/event_journal.h"
#include "platform/locale/locale_formats.h"

namespace darvent {
namespace {

const LocalDateTime kMoment{2023, 12, 11, 21, 5, 7, 0};

TEST(LocaleFormats, RussianIsExactlyDayMonthYearAndHourWithoutLeadingZero)
{
    const RegionalFormats ru = regionalFormatsOf(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(ru.shortDate, "dd.MM.yyyy");
    EXPECT_EQ(ru.longTime, "H:mm:ss");
    EXPECT_EQ(journalFileName(ru, LocalDateTime{2023, 12, 11, 9, 5, 7, 0}),
              "журнал от 11-12-2023 создан в 9-05-07.log");
}

TEST(LocaleFormats, OtherLocalesKeepTheirOwnPatternsWithSecondsAndNoZone)
{
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c()}) {
        const RegionalFormats f = regionalFormatsOf(locale);
        const std::string name = locale.name().toStdString();
        EXPECT_EQ(f.shortDate, locale.dateFormat(QLocale::ShortFormat).toStdString()) << name;
        EXPECT_EQ(f.date(kMoment), locale.toString(QDate(2023, 12, 11), QLocale::ShortFormat).toStdString()) << name;
        const std::string time = f.time(kMoment);
        EXPECT_NE(time.find("07"), std::string::npos) << name << " " << time;
        // No zone: the text is the same whatever zone the machine runs in.
        EXPECT_EQ(f.longTime.find('t'), std::string::npos) << name << " " << f.longTime;
    }
    const RegionalFormats us = regionalFormatsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.date(kMoment), "12/11/23");
    EXPECT_EQ(journalFileName(us, kMoment).find('/'), std::string::npos);
}

} // namespace
} // namespace darvent
