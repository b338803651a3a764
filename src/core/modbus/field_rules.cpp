#include "core/modbus/field_rules.h"

#include <optional>

namespace darvent::field_rules {

namespace {

// Value of an all-digit text, saturated so that long texts stay large; none otherwise.
std::optional<long> decimalValue(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 1'000'000)
            value = 1'000'000;
    }
    return value;
}

} // namespace

bool acceptsKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == kBackspace; }

std::string addressAfterChange(const std::string& text, std::string& remembered)
{
    // Putting a text back is itself a change; it runs through the same checks until the
    // field settles (at most twice more).
    std::string current = text;
    for (int round = 0; round < 3; ++round) {
        if (current == remembered)
            return current;
        if (current.size() >= 3) {
            current = remembered;
            continue;
        }
        if (current.empty()) {
            current = "00";
            continue;
        }
        const auto value = decimalValue(current);
        // Text that is not a number (pasted) is refused like a value of 100 or more.
        if (!value || *value >= 100) {
            current = remembered;
            continue;
        }
        remembered = current;
        return current;
    }
    return current;
}

std::string addressOnLeave(const std::string& text)
{
    const auto value = decimalValue(text);
    if (value && *value == 0)
        return "00";
    if (text.size() == 1)
        return "0" + text;
    return text;
}

std::string relayAfterKeyRelease(const std::string& text)
{
    std::string result = text;
    if (result.empty())
        result = "1";
    if (const auto value = decimalValue(result); value && *value >= 256)
        result = "255";
    if (!result.empty() && result.front() == '0')
        result.erase(0, 1);
    return result;
}

} // namespace darvent::field_rules
