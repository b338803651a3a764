/*
 * Holds the relay fields' texts and enabled flags; callers count groups from 1, the arrays from 0.
 * Typed and loaded texts share one array, which relayNumbers parses anew on each call. A group
 * outside the range changes nothing.
 */
#include "core/modbus/relay_number_fields.h"

#include "core/modbus/field_rules.h"

namespace darvent {

RelayNumberFields::RelayNumberFields()
{
    for (int i = 0; i < kCount; ++i) {
        text[static_cast<std::size_t>(i)].set(std::to_string(i + 1));
        enabled[static_cast<std::size_t>(i)].set(true);
    }
}

void RelayNumberFields::keyReleased(int group, const std::string& fieldText)
{
    if (validGroup(group))
        text[static_cast<std::size_t>(group - 1)].set(field_rules::relayAfterKeyRelease(fieldText));
}

void RelayNumberFields::load(int group, const std::string& fieldText)
{
    // The key rules are not applied here: a loaded "300" stays in the field, and relayNumbers
    // gives no number for it.
    if (validGroup(group))
        text[static_cast<std::size_t>(group - 1)].set(fieldText);
}

void RelayNumberFields::setActivated(int group, bool ticked)
{
    if (validGroup(group))
        enabled[static_cast<std::size_t>(group - 1)].set(!ticked);
}

void RelayNumberFields::setAllEnabled(bool value)
{
    for (auto& field : enabled)
        field.set(value);
}

RelayNumbers RelayNumberFields::relayNumbers() const
{
    RelayNumbers numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = parseRelayNumber(text[i].get());
    return numbers;
}

} // namespace darvent
