/*
 * Renders a date and time through a pattern of letter runs and quoted literals, and strips the
 * time zone letters from a time pattern. Formatting first scans the whole pattern for an AM/PM
 * marker, then walks it once, turning each run of one letter into a number or a name. Both public
 * functions and the scan step over quoted text with the same helper, so letters inside quotes are
 * never taken for fields.
 */
#include "core/common/regional_formats.h"

#include <cstddef>
#include <cstdio>

#include "core/common/calendar.h"

namespace darvent {

namespace {

// Pads with zeros to minDigits but never cuts: 7 with 2 digits gives "07", 123 stays "123".
std::string number(int value, int minDigits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", minDigits, value);
    return buffer;
}

// An index out of range or an empty name falls back to the padded number, so a field still shows
// its value when the names are not filled in.
template <std::size_t N>
std::string nameOr(const std::array<std::string, N>& names, int index, int value, int minDigits)
{
    if (index >= 0 && static_cast<std::size_t>(index) < N && !names[static_cast<std::size_t>(index)].empty())
        return names[static_cast<std::size_t>(index)];
    return number(value, minDigits);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Finds the quoted section starting at pattern[i] == '\''; returns the index after it and
// appends its literal text to out (when given).
std::size_t skipQuoted(std::string_view pattern, std::size_t i, std::string* out)
{
    ++i;
    while (i < pattern.size()) {
        if (pattern[i] == '\'') {
            // A doubled quote inside the section is one literal quote: 'o''clock' gives o'clock.
            // An unclosed section runs to the end of the pattern.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                if (out)
                    out->push_back('\'');
                i += 2;
                continue;
            }
            return i + 1;
        }
        if (out)
            out->push_back(pattern[i]);
        ++i;
    }
    return i;
}

bool hasAmPm(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '\'') {
            i = skipQuoted(pattern, i, nullptr);
            continue;
        }
        if (pattern[i] == 'A' || pattern[i] == 'a')
            return true;
        ++i;
    }
    return false;
}

} // namespace

std::string RegionalFormats::format(std::string_view pattern, const LocalDateTime& t) const
{
    // Needed before the walk, because the marker usually follows the hour it changes: in "h:mm AP"
    // the h comes first.
    const bool twelveHour = hasAmPm(pattern);
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            i = skipQuoted(pattern, i, &out);
            continue;
        }
        // The run length picks the form: for the 5th, d gives "5", dd "05", ddd the short day name
        // and longer runs the full one.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
        case 'd':
            if (run <= 2)
                out += number(t.day, static_cast<int>(run));
            else
                out += nameOr(run == 3 ? dayShortNames : dayNames, calendar::weekday(t.year, t.month, t.day), t.day, 2);
            break;
        case 'M':
            if (run <= 2)
                out += number(t.month, static_cast<int>(run));
            else
                out += nameOr(run == 3 ? monthShortNames : monthNames, t.month - 1, t.month, 2);
            break;
        case 'y':
            out += run == 2 ? number(t.year % 100, 2) : number(t.year, 4);
            break;
        case 'H':
            out += number(t.hour, run >= 2 ? 2 : 1);
            break;
        case 'h': {
            int hour = t.hour;
            if (twelveHour) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += number(hour, run >= 2 ? 2 : 1);
            break;
        }
        case 'm':
            out += number(t.minute, run >= 2 ? 2 : 1);
            break;
        case 's':
            out += number(t.second, run >= 2 ? 2 : 1);
            break;
        case 'z':
            out += number(t.millisecond, run >= 3 ? 3 : 1);
            break;
        case 'A':
        case 'a': {
            // "AP" / "ap" (or the letter alone) is one marker.
            const char second = c == 'A' ? 'P' : 'p';
            // Replaces the run counted above, since the two letters of the marker differ and i
            // must pass both.
            run = (i + 1 < pattern.size() && pattern[i + 1] == second) ? 2 : 1;
            out += t.hour < 12 ? amText : pmText;
            break;
        }
        case 't':
            break; // no time zone in the station's texts
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}

std::string withoutTimeZone(std::string_view timePattern)
{
    std::string out;
    std::size_t i = 0;
    while (i < timePattern.size()) {
        if (timePattern[i] == '\'') {
            // Copied with its quotes, so the result is still a valid pattern and blanks inside the
            // quotes survive the trimming below.
            const std::size_t end = skipQuoted(timePattern, i, nullptr);
            out.append(timePattern.substr(i, end - i));
            i = end;
            continue;
        }
        if (timePattern[i] == 't') {
            // Drop the run and the blanks that separated it from the rest.
            while (!out.empty() && isBlank(out.back()))
                out.pop_back();
            while (i < timePattern.size() && timePattern[i] == 't')
                ++i;
            while (i < timePattern.size() && isBlank(timePattern[i]))
                ++i;
            // One blank rejoins the parts around a removed zone: "HH:mm t ss" becomes "HH:mm ss",
            // while "HH:mm t" ends as "HH:mm".
            if (!out.empty() && i < timePattern.size())
                out.push_back(' ');
            continue;
        }
        out.push_back(timePattern[i++]);
    }
    return out;
}

} // namespace darvent
