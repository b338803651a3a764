// The key state the station keeps from the key events its windows receive, forgotten when
// it loses the keyboard.
#pragma once

#include <array>
#include <cstddef>

#include "core/shell/key_state.h"

namespace darvent {

// The key state kept from the station's own key events: a key is down from its press to its
// release. When the station loses the keyboard everything is forgotten, because a key let go
// in another program's window sends its release there, and would stay down here for good.
class KeyTracker final : public KeyState {
public:
    void press(Key key)
    {
        m_down[at(key)] = true;
        m_pressedSinceQuery[at(key)] = true;
    }
    void release(Key key) { m_down[at(key)] = false; }
    // The station's windows no longer receive the keyboard (another program took it).
    void forgetAll()
    {
        m_down = {};
        m_pressedSinceQuery = {};
    }

    bool isDown(Key key) const override { return m_down[at(key)]; }
    bool wasPressedSinceLastQuery(Key key) override
    {
        const bool pressed = m_pressedSinceQuery[at(key)];
        m_pressedSinceQuery[at(key)] = false;
        return pressed;
    }

private:
    static std::size_t at(Key key) { return static_cast<std::size_t>(key); }
    std::array<bool, kKeyCount> m_down{};
    std::array<bool, kKeyCount> m_pressedSinceQuery{};
};

} // namespace darvent
