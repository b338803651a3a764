/*
 * Reads dates and times by following a regional pattern instead of fixed separators. Both parsers
 * begin with split, which reduces the text to its digit runs and leftover letters. The date parser
 * places three numbers by where d, M and y stand in the pattern; the time parser takes them in
 * written order and uses the letters only as an AM/PM mark. Nothing is kept between calls, and
 * unusable text gives nullopt.
 */
#include "core/config/moment_text.h"

#include <string>
#include <vector>

namespace darvent {
namespace {

struct Pieces {
    std::vector<int> numbers;
    std::string letters; // every non-digit, non-separator character, lower case
};

// Digit runs of at most four digits; blanks and punctuation separate them.
std::optional<Pieces> split(std::string_view text)
{
    Pieces p;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            int v = 0;
            std::size_t n = 0;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
                v = v * 10 + (text[i] - '0');
            if (n > 4)
                return std::nullopt;
            p.numbers.push_back(v);
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept unchanged, so a UTF-8 mark in Cyrillic is not folded here.
        // The function lower leaves such bytes alone too, which keeps the two sides comparable.
        if (u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            p.letters.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
        ++i;
    }
    return p;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

int daysIn(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::optional<LocalDateTime> parseRegionalDate(const RegionalFormats& formats, std::string_view text)
{
    const auto p = split(text);
    if (!p || p->numbers.size() != 3 || !p->letters.empty())
        return std::nullopt;
    // The order of day, month and year in the pattern.
    const std::string& pattern = formats.shortDate;
    const auto d = pattern.find('d'), m = pattern.find('M'), y = pattern.find('y');
    if (d == std::string::npos || m == std::string::npos || y == std::string::npos)
        return std::nullopt;
    // Counts the pattern letters standing before a position, which is the index of its number. In
    // yyyy-MM-dd, y is at 0, M at 5 and d at 8, so 2023-12-11 takes its day from index 2.
    const auto rank = [&](std::size_t at) { return (at > d) + (at > m) + (at > y); };
    LocalDateTime t;
    t.day = p->numbers[static_cast<std::size_t>(rank(d))];
    t.month = p->numbers[static_cast<std::size_t>(rank(m))];
    t.year = p->numbers[static_cast<std::size_t>(rank(y))];
    if (t.year < 100)
        t.year += t.year < 50 ? 2000 : 1900;
    // The month is tested before daysIn, which indexes its table with month - 1. The year is
    // already expanded, so 29.02.24 is judged against 2024.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.month, t.year))
        return std::nullopt;
    t.hour = t.minute = t.second = 0;
    return t;
}

std::optional<LocalDateTime> parseRegionalTime(const RegionalFormats& formats, std::string_view text)
{
    const auto p = split(text);
    if (!p || p->numbers.size() < 2 || p->numbers.size() > 3)
        return std::nullopt;
    LocalDateTime t;
    t.hour = p->numbers[0];
    t.minute = p->numbers[1];
    t.second = p->numbers.size() == 3 ? p->numbers[2] : 0;
    if (!p->letters.empty()) {
        const bool twelveHour =
            formats.longTime.find("AP") != std::string::npos || formats.longTime.find("ap") != std::string::npos;
        const bool pm = p->letters == lower(formats.pmText);
        if (!twelveHour || (!pm && p->letters != lower(formats.amText)) || t.hour < 1 || t.hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 before the PM half is added: 12 AM is 0, 12 PM is 12, 9 PM
        // is 21.
        t.hour = t.hour % 12 + (pm ? 12 : 0);
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

} // namespace darvent
