// The state of the keys that open the hidden panels, read at each receive poll.
#pragma once

namespace darvent {

enum class Key { Control, F1, F2 };

class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool isDown(Key key) const = 0;
};

} // namespace darvent
