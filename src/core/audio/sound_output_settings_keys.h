// The sound output's part of the settings file: the stored playback device, [SoundOutput]
// Device (empty or absent: the system's default).
#pragma once

namespace darvent {

class SettingsRegistry;
class SoundOutput;

void bindSoundOutput(SettingsRegistry& registry, SoundOutput& output);

} // namespace darvent
