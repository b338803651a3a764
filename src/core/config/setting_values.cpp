/*
 * Turns settings text into integers, flags and times in three layers. The parse functions decide
 * whether a text is acceptable and give nullopt if not; the to functions add a message quoting the
 * rejected text; the read functions fetch a key from the document and pass the text on. A default
 * therefore goes through the same conversion as a stored value, and a default that is not a number
 * yields an error. The lenient reader bypasses the messages.
 */
#include "core/config/setting_values.h"

#include <charconv>
#include <limits>

namespace darvent {
namespace {

std::string quoted(std::string_view text, const char* tail) { return "'" + std::string(text) + "' " + tail; }

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::optional<int> timePart(std::string_view s, int limit)
{
    // The length limit allows "9" and "09" but not "009", and it bounds v at 99 before the limit
    // is compared.
    if (!allDigits(s) || s.size() > 2)
        return std::nullopt;
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    if (v > limit)
        return std::nullopt;
    return v;
}

} // namespace

std::string invalidIntegerMessage(std::string_view text) { return quoted(text, "is not a valid integer value"); }

std::string invalidBooleanMessage(std::string_view text) { return quoted(text, "is not a valid boolean value"); }

std::string invalidTimeMessage(std::string_view text) { return quoted(text, "is not a valid time"); }

std::optional<int> parseInteger(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!allDigits(digits))
        return std::nullopt;
    long long v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Stops while v still fits easily in long long, however many digits follow. One more than
        // the int maximum is let through because -2147483648 is valid; without a minus sign,
        // 2147483648 is refused by the range check after the sign is applied.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<bool> parseBoolean(std::string_view text)
{
    if (equalsNoCase(text, "true"))
        return true;
    if (equalsNoCase(text, "false"))
        return false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    // A lone sign leaves no digits and fails here. Since the value is never computed, there is no
    // overflow: "-0" and "000" are false, "+12" is true.
    if (!allDigits(digits))
        return std::nullopt;
    // Any number counts, however long; only zero is "not ticked".
    return digits.find_first_not_of('0') != std::string_view::npos;
}

std::optional<TimeOfDay> parseTime(std::string_view text)
{
    TimeOfDay t;
    const auto first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = text.find(':', first + 1);
    const auto h = timePart(text.substr(0, first), 23);
    // The minutes run to the second colon, or to the end when there is none. In "9:05:07" the
    // colons are at 1 and 4, so the length is 4 - 1 - 1 = 2.
    const auto m = timePart(
        text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1), 59);
    if (!h || !m)
        return std::nullopt;
    t.hour = *h;
    t.minute = *m;
    if (second != std::string_view::npos) {
        // Everything after the second colon must be digits, so a third colon, as in "1:2:3:4",
        // fails.
        const auto s = timePart(text.substr(second + 1), 59);
        if (!s)
            return std::nullopt;
        t.second = *s;
    }
    return t;
}

Converted<int> toInteger(std::string_view text)
{
    if (auto v = parseInteger(text))
        return {v, {}};
    // The message quotes the text as it was passed in, sign included, not the part that was being
    // parsed.
    return {std::nullopt, invalidIntegerMessage(text)};
}

Converted<bool> toBoolean(std::string_view text)
{
    if (auto v = parseBoolean(text))
        return {v, {}};
    return {std::nullopt, invalidBooleanMessage(text)};
}

Converted<TimeOfDay> toTime(std::string_view text)
{
    if (auto v = parseTime(text))
        return {v, {}};
    return {std::nullopt, invalidTimeMessage(text)};
}

std::string readText(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view fallback)
{
    return doc.value(section, key, fallback);
}

Converted<int> readInteger(const IniDocument& doc, std::string_view section, std::string_view key,
                           std::string_view fallback)
{
    return toInteger(readText(doc, section, key, fallback));
}

Converted<bool> readBoolean(const IniDocument& doc, std::string_view section, std::string_view key,
                            std::string_view fallback)
{
    return toBoolean(readText(doc, section, key, fallback));
}

int readLenientInteger(const IniDocument& doc, std::string_view section, std::string_view key, int fallback)
{
    const auto v = doc.value(section, key);
    if (!v)
        return fallback;
    // A stored 0 is a valid value and is returned; the fallback replaces only text that
    // parseInteger refuses.
    return parseInteger(*v).value_or(fallback);
}

} // namespace darvent
