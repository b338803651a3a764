// The operator's regional date and time formats, as patterns the platform layer reads from
// the system locale; every date and time the station writes into a file uses them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/common/local_date_time.h"

namespace darvent {

// Patterns use the letters d, M, y (date), H, h, m, s, z, AP/ap (time); text between
// single quotes is literal ('' is one quote); other characters are copied as they are.
// A run of d gives 1 or 2 digits, ddd and dddd the day names; M likewise with the month
// names; yy two digits, any other run of y the whole year; h is the 12-hour clock when an
// AP or ap marker is in the pattern; z / zzz milliseconds.
struct RegionalFormats {
    std::string shortDate = "dd.MM.yyyy";
    std::string longTime = "H:mm:ss";
    // Names for the patterns that ask for them; a name left empty is written as its number.
    std::array<std::string, 12> monthNames{};
    std::array<std::string, 12> monthShortNames{};
    std::array<std::string, 7> dayNames{}; // Monday first
    std::array<std::string, 7> dayShortNames{};
    std::string amText = "AM";
    std::string pmText = "PM";

    // Russian regional settings: day.month.year and the hour without a leading zero.
    static RegionalFormats russian() { return RegionalFormats{}; }

    std::string date(const LocalDateTime& t) const { return format(shortDate, t); }
    std::string time(const LocalDateTime& t) const { return format(longTime, t); }
    std::string format(std::string_view pattern, const LocalDateTime& t) const;

    friend bool operator==(const RegionalFormats&, const RegionalFormats&) = default;
};

// A system time pattern without its time-zone part (the t runs and the blanks around
// them): the station writes local wall-clock times without a zone.
std::string withoutTimeZone(std::string_view timePattern);

} // namespace darvent
