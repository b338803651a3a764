// The state of the keys that open the hidden panels, read at each receive poll. It is made
// only of the key events the station's own windows received, never read from the keyboard
// at large: a key held for another program must not open the panels.
#pragma once

#include <cstddef>

namespace darvent {

enum class Key { Control, F1, F2 };
inline constexpr std::size_t kKeyCount = 3;

class KeyState {
public:
    virtual ~KeyState() = default;
    // Held down now.
    virtual bool isDown(Key key) const = 0;
    // Pressed at some moment since the previous call for this key, released again or not.
    // A tap shorter than the poll falls between two polls, so isDown alone would miss it.
    // The call takes the press: each press is reported once.
    virtual bool wasPressedSinceLastQuery(Key key) = 0;
};

} // namespace darvent
