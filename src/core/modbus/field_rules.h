// The editing rules of the ModBus fields: the key filter shared by the address field and the
// relay number fields, the address checks on change and on leaving, and the relay number
// checks on key release. Texts are what the fields show.
#pragma once

#include <string>

namespace darvent {

namespace field_rules {

inline constexpr char32_t kBackspace = 8;

// Only digits and Backspace reach the field; every other key is dropped.
bool acceptsKey(char32_t key);

// The address field's text has changed to `text`: returns the text the field keeps.
// A third character, or anything that is not a number below 100, puts the last accepted text
// back; an empty field becomes "00"; any other text becomes the last accepted one.
std::string addressAfterChange(const std::string& text, std::string& remembered);

// The address field loses the focus: 0 is shown as "00", one digit gets a leading "0".
std::string addressOnLeave(const std::string& text);

// A key was released in a relay number field: empty becomes "1", 256 or more becomes
// "255", and a leading "0" is taken off (so a lone "0" leaves the field empty).
std::string relayAfterKeyRelease(const std::string& text);

} // namespace field_rules

} // namespace darvent
