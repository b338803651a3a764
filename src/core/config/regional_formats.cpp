/*
 * Builds the Russian formats as four lambdas without state, two that write a moment and two that
 * read one back. Both readers pass the text through numbers, which checks only separators, digits
 * and part sizes. Each reader then checks how many parts it got and whether they are in range, so
 * its result is a real day or time.
 */
#include "core/config/regional_formats.h"

#include <cstdio>
#include <vector>

namespace darvent {
namespace {

// Splits "a<sep>b<sep>c" into numbers of 1 ... maxDigits digits each; at most maxParts.
std::optional<std::vector<int>> numbers(std::string_view text, char sep, std::size_t maxParts, std::size_t maxDigits)
{
    std::vector<int> out;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = text.find(sep, at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(at, end - at);
        // An empty part covers empty text, doubled separators and a trailing one: "9:05:" leaves
        // nothing after the last colon and is refused. The digit limit also keeps v small, at most
        // 9999 for dates.
        if (part.empty() || part.size() > maxDigits || out.size() == maxParts)
            return std::nullopt;
        int v = 0;
        for (char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        out.push_back(v);
        if (end == text.size())
            return out;
        at = end + 1;
    }
}

bool leapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

} // namespace

RegionalFormats russianFormats()
{
    RegionalFormats f;
    f.shortDate = [](const LocalDateTime& t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day, t.month, t.year);
        return std::string(buf);
    };
    f.longTime = [](const LocalDateTime& t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t.hour, t.minute, t.second);
        return std::string(buf);
    };
    f.parseDate = [](std::string_view text) -> std::optional<LocalDateTime> {
        const auto n = numbers(text, '.', 3, 4);
        if (!n || n->size() != 3)
            return std::nullopt;
        LocalDateTime t;
        t.day = (*n)[0];
        t.month = (*n)[1];
        t.year = (*n)[2];
        // The month test must precede daysIn, which indexes by month - 1. A short year is taken
        // literally: "11.12.23" is the year 23.
        if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.month, t.year))
            return std::nullopt;
        t.hour = t.minute = t.second = 0;
        return t;
    };
    f.parseTime = [](std::string_view text) -> std::optional<LocalDateTime> {
        const auto n = numbers(text, ':', 3, 2);
        if (!n || n->size() < 2)
            return std::nullopt;
        LocalDateTime t;
        t.hour = (*n)[0];
        t.minute = (*n)[1];
        t.second = n->size() == 3 ? (*n)[2] : 0;
        // No lower bound is needed, since numbers refuses a minus sign.
        if (t.hour > 23 || t.minute > 59 || t.second > 59)
            return std::nullopt;
        return t;
    };
    return f;
}

} // namespace darvent
