// The frame `GroupPauseDelay`: the player's pause between repeats of a message and its
// delay before playback, in seconds.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class PlayerTimingFrame final : public SettingsFrame {
    Q_OBJECT
public:
    explicit PlayerTimingFrame(QWidget* parent);
};

} // namespace darvent
