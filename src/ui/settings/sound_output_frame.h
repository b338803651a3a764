// The frame `GroupSoundOutput`: the playback device the messages go to ("Звуковой выход"),
// the system's default first, then the devices the system lists, and a stored device the
// system does not list, marked as missing.
#pragma once

#include "core/audio/sound_output.h"
#include "ui/settings/settings_frame.h"

namespace darvent {

class SoundOutputFrame final : public SettingsFrame {
    Q_OBJECT
public:
    // Without a sound output the list shows only the system's default, disabled.
    SoundOutputFrame(const SoundOutputView* view, SoundOutputControls* controls, QWidget* parent);

    // Beside the settings file's name at the foot of the page, to its right margin.
    static constexpr int kWidth = 636;
    static constexpr int kHeight = 30;
    static constexpr int kCaptionWidth = 120;
};

} // namespace darvent
