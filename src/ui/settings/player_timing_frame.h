// The frame `GroupPauseDelay`: the player's pause between repeats of a message and its
// delay before playback, in seconds.
#pragma once

#include <vector>

#include "core/audio/player_controls.h"
#include "core/audio/player_view.h"
#include "ui/settings/settings_frame.h"

namespace darvent {

class PlayerTimingFrame final : public SettingsFrame {
    Q_OBJECT
public:
    // Without a player the track bars only show their defaults.
    PlayerTimingFrame(const PlayerView* view, PlayerControls* controls, QWidget* parent);

private:
    std::vector<Subscription> m_subscriptions;
};

} // namespace darvent
