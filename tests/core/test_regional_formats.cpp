// Regional date and time patterns: the Russian formats, other locales' patterns, literal
// text, and the time zone left out.
#include <gtest/gtest.h>

#include "core/common/regional_formats.h"

namespace darvent {
namespace {

TEST(RegionalFormats, RussianDateAndTime)
{
    const RegionalFormats ru = RegionalFormats::russian();
    // The fields are year, month, day, hour, minute, second and millisecond. One-digit hour,
    // minute and second show which of them get a leading zero: 9:05:07.
    const LocalDateTime t{2023, 12, 11, 9, 5, 7, 0};
    EXPECT_EQ(ru.date(t), "11.12.2023");
    EXPECT_EQ(ru.time(t), "9:05:07");
    EXPECT_EQ(ru.time(LocalDateTime{2024, 1, 2, 23, 59, 0, 0}), "23:59:00");
    EXPECT_EQ(ru.date(LocalDateTime{2024, 1, 2, 23, 59, 0, 0}), "02.01.2024");
}

TEST(RegionalFormats, PatternsOfOtherLocales)
{
    RegionalFormats f;
    f.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    // The list starts with Monday, and 11 December 2023 was a Monday, so the first name is
    // expected.
    f.dayShortNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    struct Case {
        const char* pattern;
        LocalDateTime t;
        const char* expected;
    };
    // An evening hour tells the two clocks apart: 21 becomes 9 with an AP marker and stays 21
    // without one. The 42 ms have to be padded to 042. Midnight is the other edge, where hour 0
    // reads as 12 AM.
    const LocalDateTime evening{2023, 12, 11, 21, 5, 7, 42};
    const Case cases[] = {
        {"M/d/yy", evening, "12/11/23"},
        {"yyyy-MM-dd", LocalDateTime{2024, 3, 4, 0, 0, 0, 0}, "2024-03-04"},
        {"h:mm:ss AP", evening, "9:05:07 PM"},
        {"h:mm:ss ap", LocalDateTime{2023, 1, 1, 0, 0, 3, 0}, "12:00:03 AM"},
        {"hh:mm:ss", evening, "21:05:07"}, // no marker: h is the 24-hour clock
        {"HH:mm:ss.zzz", evening, "21:05:07.042"},
        {"ddd d MMMM yyyy", evening, "Mon 11 December 2023"},
        {"dddd", evening, "11"},                             // no long day names given
        {"H 'h' mm 'o''clock'", evening, "21 h 05 o'clock"}, // quoted text is literal
        {"d.M.yyyy 'г.'", LocalDateTime{2023, 2, 3, 0, 0, 0, 0}, "3.2.2023 г."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.format(c.pattern, c.t), c.expected) << c.pattern;
}

TEST(RegionalFormats, TimeZoneIsLeftOutOfSystemPatterns)
{
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // The space beside the removed letters goes too, at the end, at the start or in the middle,
    // where a single space remains. A quoted t is literal text and stays, as does a pattern
    // without a zone.
    const Case cases[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"},          {"HH:mm:ss t", "HH:mm:ss"}, {"t HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss tttt 'ok'", "HH:mm:ss 'ok'"}, {"H 't' mm", "H 't' mm"},   {"H:mm:ss", "H:mm:ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutTimeZone(c.pattern), c.expected) << c.pattern;
}

} // namespace
} // namespace darvent
