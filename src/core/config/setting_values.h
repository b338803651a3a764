// Conversions of the texts a settings load reads into numbers, flags and times, with the
// messages that tell the operator which text failed. A failure stops the load at its key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/ini_document.h"

namespace darvent {

// What an absent key reads as unless the key has a default of its own.
inline constexpr const char* kReadErrorDefault = "Ошибка чтения";

std::string invalidIntegerMessage(std::string_view text); // "'%s' is not a valid integer value"
std::string invalidBooleanMessage(std::string_view text); // "'%s' is not a valid boolean value"
std::string invalidTimeMessage(std::string_view text);    // "'%s' is not a valid time"

// Decimal integer, optionally signed, within the 32-bit range.
std::optional<int> parseInteger(std::string_view text);
// "0" = not ticked, any other integer = ticked, "True"/"False" in any letter case.
std::optional<bool> parseBoolean(std::string_view text);

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};
// "H:M" or "H:M:S", hours 0 ... 23, minutes and seconds 0 ... 59.
std::optional<TimeOfDay> parseTime(std::string_view text);

// A conversion's outcome: the value, or the message for the operator.
template <class T>
struct Converted {
    std::optional<T> value;
    std::string error;
    bool ok() const { return value.has_value(); }
};

Converted<int> toInteger(std::string_view text);
Converted<bool> toBoolean(std::string_view text);
Converted<TimeOfDay> toTime(std::string_view text);

// Typed readers of one key. An absent key reads as its default text, which is then
// converted exactly like a stored value.
std::string readText(const IniDocument& doc, std::string_view section, std::string_view key,
                     std::string_view fallback = kReadErrorDefault);
Converted<int> readInteger(const IniDocument& doc, std::string_view section, std::string_view key,
                           std::string_view fallback = kReadErrorDefault);
Converted<bool> readBoolean(const IniDocument& doc, std::string_view section, std::string_view key,
                            std::string_view fallback = kReadErrorDefault);
// Lenient: absent or unconvertible gives the fallback, silently.
int readLenientInteger(const IniDocument& doc, std::string_view section, std::string_view key, int fallback);

} // namespace darvent
